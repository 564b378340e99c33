// The flat layouts of option FL (835, 277 and 271): the table walked
// segment by segment from the first CLP, a record per CLP, each kind of
// segment placing its values by a column or position of the layout (CSV,
// XML, DBF; the writers are exportWriterFor's). Here what the layouts
// share with callers outside them.
#pragma once

#include <string>

#include "export/fields/field_catalogue.h"

namespace qv::exporting {

// The fill step of the flat XML record, written before the payee name, the
// patient and insured names, MIA, MOA and the claim and service REFs: after
// the payee's NM1*TT the empty elements (each ended by CR LF) of catalogue
// rows 31 to 52, after an MOA those of rows 36 to 52, after any other
// segment nothing. Rows without a name give no element.
enum class FlatFillAfter { Other, PayeeTt, Moa };
std::string flatXmlFill(const FieldCatalogue& catalogue, FlatFillAfter previous);

}  // namespace qv::exporting
