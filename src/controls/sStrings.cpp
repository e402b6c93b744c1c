/*
 * Keeps the single text table in a function-local static made on first use; ResetStrings assigns a
 * fresh default table over it.
 */
#include "controls/sStrings.h"

namespace tv {

namespace {
TsStrings& Table() {
  static TsStrings table;
  return table;
}
}  // namespace

TsStrings& sStrings() { return Table(); }

void ResetStrings() { Table() = TsStrings(); }

}  // namespace tv
