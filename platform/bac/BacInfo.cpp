#include "platform/bac/BacInfo.h"
