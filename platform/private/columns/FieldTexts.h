// The texts of string fields: each in a small block of its own, but for a short text that
// many fields hold (a sender's name, "MSG", a status), which they share, so that a list of a
// million rows keeps it a few times instead of a million.
#ifndef _FIELD_TEXTS_H
#define _FIELD_TEXTS_H

#include <stdint.h>

namespace BPrivate {

// A field's hold on its text; 0 is "" (and what is held when no memory is left).
typedef uintptr_t FieldText;

FieldText HoldFieldText(const char* text);
void ReleaseFieldText(FieldText text);
const char* FieldTextString(FieldText text);

} // namespace BPrivate

#endif // _FIELD_TEXTS_H
