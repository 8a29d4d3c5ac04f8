// Resource ids of the texture light library: its strings.
#pragma once

#define IDS_MODE_DIRECT 12
#define IDS_MODE_GI 13
#define IDS_MODE_DIRECT_GI 14
