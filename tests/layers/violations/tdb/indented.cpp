// Nor through an indented one with blanks after the hash.
   #  include "util/driver.h"
