// Nor through a relative one.
#include "../ui/keys.h"
