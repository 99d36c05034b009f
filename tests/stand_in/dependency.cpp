// The dependency the stand-in libcairo is linked against.
extern "C" void stand_in_dependency() {}
