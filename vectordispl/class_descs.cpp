#include "vectordispl/class_descs.h"

#include <new>

#include "vectordispl/kelo_normal_map.h"
#include "vectordispl/kelo_vector_displ_bake.h"

// Null when the host heap has no room.
void* KeloVectorDisplBakeClassDesc::Create(BOOL) { return new (std::nothrow) KeloVectorDisplBake(); }

void* KeloNormalMapClassDesc::Create(BOOL) { return new (std::nothrow) KeloNormalMap(); }
