#include "chain/ChainParams.h"
