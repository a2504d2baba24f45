// A tiny library for the run-time loading test.
extern "C" int QvTestModuleAnswer() { return 42; }
