/*
 * Constructor only; this class adds nothing at construction beyond TCustomNumInp.
 */
#include "ui/controls/TNumInp.h"

namespace kv {

TNumInp::TNumInp(QWidget *parent) : TCustomNumInp(parent) {}

} // namespace kv
