#!/usr/bin/env python3
"""Checks the profiles of the saves game (tests/e2e/saves_game) as the engine
reads them: the content, then a 4-byte little-endian CRC-32 of it. The content
is the save's number (a 4-byte float) and a string record (4-byte length, then
as many times the letter of the number).

  profile_check.py full-disk LOG COPIES PROFILE
      every save of the grow plan left on the disk either itself or the last
      save that was kept, and each one that was not kept logged one error
      "cannot save PROFILE"; some were not kept, those made while the
      filler took all room among them, and a later one was kept again.
  profile_check.py size-limit LOG COPIES PROFILE
      the same under a file-size limit, where the filler takes no room from
      the saves.
  profile_check.py killed LOG PROFILE LOADED
      after a kill: the profile is whole and is the last save that began or
      the one before it; the game had loaded LOADED at its start.
      Prints the number found (0: no profile yet) and 1 when the kill came
      inside a save (its beginning logged, its end not), else 0.
"""
import re
import struct
import sys
import zlib

LINE = re.compile(r"^\d\d:\d\d:\d\d\.\d{3} (\w+) *: (.*)$")
BEGINS = re.compile(r"^saves: save (\d+) of (\d+) bytes begins$")
ENDS = re.compile(r"^saves: save (\d+) ends$")
LOADED = re.compile(r"^saves: loaded (-?\d+)$")


def grow_size(n):
    return 12288 * n if n <= 24 else 1024


def loop_size(n):
    return 1000 + (n * 7919) % 300000


def read_profile(data):
    """(number, letters) of a whole profile; ValueError says what is wrong."""
    if len(data) < 4:
        raise ValueError("%d bytes, no room for the checksum" % len(data))
    content, trailer = data[:-4], data[-4:]
    if zlib.crc32(content) & 0xFFFFFFFF != struct.unpack("<I", trailer)[0]:
        raise ValueError("checksum does not match (%d bytes)" % len(data))
    if len(content) < 8:
        raise ValueError("content of %d bytes" % len(content))
    number = struct.unpack("<f", content[:4])[0]
    length = struct.unpack("<I", content[4:8])[0]
    text = content[8:]
    if number != int(number) or number < 1:
        raise ValueError("number %r" % number)
    number = int(number)
    letter = bytes([65 + number % 26])
    if length != len(text) or text != letter * length:
        raise ValueError("save %d: its text is not %d times %r" % (number, length, letter))
    return number, length


def log_lines(path):
    """(level, message) of each line of the log."""
    with open(path, "r", errors="replace") as f:
        for raw in f:
            m = LINE.match(raw.rstrip("\n"))
            if m:
                yield m.group(1), m.group(2)


def check_full_disk(log, copies, profile, filler_takes_room=True):
    saves = []  # [number, size, errors, made while the filler took all room]
    current = None
    full = False
    done = False
    for level, message in log_lines(log):
        if BEGINS.match(message):
            m = BEGINS.match(message)
            current = [int(m.group(1)), int(m.group(2)), [], full]
            saves.append(current)
        elif ENDS.match(message):
            current = None
        elif level == "ERROR" and current is not None:
            current[2].append(message)
        elif message == "saves: the disk is full":
            full = True
        elif message == "saves: the filler is gone":
            full = False
        elif message == "saves: done":
            done = True
    problems = []
    if not done or len(saves) != 33:
        problems.append("%d saves logged and done %s; expected 33 and done" % (len(saves), done))
    kept = None  # (number, letters) on the disk
    failed = 0
    kept_after_failure = 0
    for number, size, errors, on_full_disk in saves:
        with open("%s/%d" % (copies, number), "rb") as f:
            data = f.read()
        try:
            found = read_profile(data)
        except ValueError as e:
            problems.append("after save %d: %s" % (number, e))
            continue
        if size != grow_size(number):
            problems.append("save %d of %d bytes, the plan says %d" % (number, size, grow_size(number)))
        if found == (number, size):
            if errors:
                problems.append("save %d was kept but logged %r" % (number, errors))
            if on_full_disk and filler_takes_room:
                problems.append("save %d was kept on a disk without room" % number)
            kept_after_failure += 1 if failed else 0
            kept = found
        else:
            failed += 1
            if found != kept:
                problems.append("after failed save %d the disk holds save %r, not the kept %r" % (number, found, kept))
            if errors != ["cannot save " + profile]:
                problems.append("failed save %d logged %r" % (number, errors))
    if not failed or not kept_after_failure:
        problems.append("%d saves failed, %d kept after one failed: the disk never filled up" % (failed, kept_after_failure))
    return problems


def check_killed(log, profile, loaded):
    begun = []
    inside = False
    game_loaded = None
    for _, message in log_lines(log):
        if BEGINS.match(message):
            m = BEGINS.match(message)
            begun.append((int(m.group(1)), int(m.group(2))))
            inside = True
        elif ENDS.match(message):
            inside = False
        elif LOADED.match(message):
            game_loaded = int(LOADED.match(message).group(1))
    problems = []
    if game_loaded != loaded:
        problems.append("the game loaded %r, the disk held %d" % (game_loaded, loaded))
    try:
        with open(profile, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        data = None
    found = 0
    if data is not None:
        try:
            found, letters = read_profile(data)
            if letters != loop_size(found):
                problems.append("save %d has %d letters, the plan says %d" % (found, letters, loop_size(found)))
        except ValueError as e:
            problems.append(str(e))
    if begun:
        last = begun[-1][0]
        allowed = {last, last - 1}
    else:
        allowed = {loaded}
    if not problems and found not in allowed:
        problems.append("the disk holds save %d; the last save begun was %s" % (found, begun[-1:] or "none"))
    print(found, 1 if inside else 0)
    return problems


def main(argv):
    if len(argv) == 5 and argv[1] == "full-disk":
        problems = check_full_disk(argv[2], argv[3], argv[4])
    elif len(argv) == 5 and argv[1] == "size-limit":
        problems = check_full_disk(argv[2], argv[3], argv[4], filler_takes_room=False)
    elif len(argv) == 5 and argv[1] == "killed":
        problems = check_killed(argv[2], argv[3], int(argv[4]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for p in problems:
        print("FAIL: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
