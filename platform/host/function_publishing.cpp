// Function-publishing values.
#include "host/function_publishing.h"

#include <cstdarg>

void FPValue::Loadva(int valueType, ...) {
  va_list args;
  va_start(args, valueType);
  type = static_cast<ParamType2>(valueType);
  i = 0;
  n_tab = nullptr;
  switch (valueType) {
    case TYPE_INT:
    case TYPE_BOOL:
      i = va_arg(args, int);
      break;
    case TYPE_INODE_TAB_BV:
      n_tab = va_arg(args, Tab<INode*>*);
      break;
    default:
      // TYPE_VALUE: the scripting value; the stand-in knows only "undefined", which carries nothing.
      break;
  }
  va_end(args);
}
