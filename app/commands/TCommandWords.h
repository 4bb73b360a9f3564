#pragma once

// The words of the command dialect that the arguments alone decide: the commands it knows and how
// it refuses a value given to a switch. Plain C++, so that the program's launcher, which links the
// C library only, refuses an unknown command with exactly the handler's words.
class TCommandWords
{
public:
    // Compared without regard to letter case, as every switch and value of the dialect.
    static constexpr const char* Commands[] = {"account",   "balance",  "clearhistory",
                                               "clearopen", "import",   "justsend",
                                               "send",      "settings", "write"};
    // %1 is the value, %2 the switch.
    static constexpr const char* InvalidValue = "\"%1\" is an invalid value for switch \"%2\".";
};
