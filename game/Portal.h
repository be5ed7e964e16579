#pragma once
// A game object that leads to another screen, for the scripts' class family.
// Nothing in the engine makes portals or gives them a destination, so a
// portal's destination is always null.
#include "game/GameObject.h"

class Portal : public GameObject
{
public:
    explicit Portal(const ph::string& name) : GameObject(name), m_destination(nullptr) {}

    // Not owned.
    GameScreen* GetDestination() const { return m_destination; }

private:
    GameScreen* m_destination;
};
