-- The sample game's start-up script.
MLog(2, "sample: main.lua loaded")

function StartApplication(app)
    MLog(2, "sample: StartApplication")
end

function ApplicationWillExit(app)
    MLog(2, "sample: ApplicationWillExit")
end
