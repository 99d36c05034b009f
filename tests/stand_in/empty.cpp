// The same library as found at run time: without the function.
extern "C" int stand_in_nothing = 0;
