// A second start for the single-instance tests: asks the running copy (the
// test process) to come to the front. Exits with 0 when one was told, 1 when
// none runs.
#include "host/single_instance.h"

int main() { return HostSingleInstanceActivateExisting(u"TestNativePane", u"Numbrel Pro") ? 0 : 1; }
