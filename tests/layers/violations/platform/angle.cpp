// A folder may not reach up through an angle include.
#include <ui/screen.h>
