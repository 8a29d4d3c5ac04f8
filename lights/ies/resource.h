// Resource ids of the IES light library: its strings.
#pragma once

#define IDS_COLOR 9
#define IDS_TEMPERATURE 10
#define IDS_IES_FILE_TYPES 11
