// A program folder never uses the tests.
#include "tests/support/tempdir.h"
