#pragma once

// The words of the command dialect that the arguments alone decide: the switches it knows, the
// switches that belong to the start-up and the libraries, and how it refuses. Plain C++, so that
// the program's launcher, which links the C library only, refuses with exactly the handler's words.
class TCommandWords
{
public:
    // Compared without regard to letter case, as every switch and value of the dialect.
    static constexpr const char* Commands[] = {"account",   "balance",  "clearhistory",
                                               "clearopen", "import",   "justsend",
                                               "send",      "settings", "write"};
    // The switches that belong to "command" and take a value after them.
    static constexpr const char* CommandSwitchesWithValue[] = {
        "name", "db",    "dta",  "file", "importsettings", "mandatetype",
        "sepa", "table", "type", "as",   "pmtinfid"};
    // The switches that belong to "command" and stand alone.
    static constexpr const char* CommandSwitchesAlone[] = {"separateaccounts", "transactionlog",
                                                           "allaccounts"};
    // Start-up switches, the core library's, the mail hand-over's and the splash screen's: the
    // dialect passes over them.
    static constexpr const char* ForeignSwitches[] = {"updateblz",
                                                      "install",
                                                      "uninstall",
                                                      "JustSendUI",
                                                      "CorrectExecutionDates",
                                                      "RemoveDuplicateMandates",
                                                      "EMBEDDING",
                                                      "DEBUGLOG",
                                                      "DEBUGMODE",
                                                      "SaveSettings",
                                                      "ForgetSettings",
                                                      "NOSPLASH",
                                                      "INSTALLCERTIFICATE"};
    // Of those, the ones followed by a value that the dialect passes over as well.
    static constexpr const char* ForeignSwitchesWithValue[] = {
        "updateblz", "SETADMINFLAG", "SHORTDATEFORMAT", "USERNAME",         "PASSWORD",
        "EMAILTO",   "EMAILSUBJECT", "EMAILFORMAT",     "EMAILCONTENTFILE", "EMAILATTACHMENT"};
    // %1 is the value, %2 the switch.
    static constexpr const char* InvalidValue = "\"%1\" is an invalid value for switch \"%2\".";
    // %1 is the parameter as given.
    static constexpr const char* UnknownSwitch = "Unknown switch \"%1\".";
    // %1 is the path as given.
    static constexpr const char* FileNotFound = "File \"%1\" not found.";
};
