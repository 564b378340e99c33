// The 832 price/sales catalogue body of the supply-chain industry. It
// reads no answer: its version is always 5010.
#include "maps/template_bodies.h"

namespace qv {

const std::string_view kSupplyChain832Body = R"body(
@blank
X12TRANSACTIONTYPE=832
VERSION=5010
KEYFIELD=HL,,,22
KEYLINEFIELD=SV2
FIELD=CATNUM,16,BCT,,,2
FIELD=EFFECTIVEDT,16,DTM,007,2,2,,CATNUM
FIELD=SETTLEMENTDT,16,DTM,044,2,2,,CATNUM
FIELD=CONFIRMDT,16,DTM,055,2,2,,CATNUM
FIELD=INQUIRYDT,16,DTM,089,2,2,,CATNUM
FIELD=CREATEDT,16,DTM,097,2,2,,CATNUM
FIELD=SHIPTOID,16,N1,ST,2,4,,CATNUM
FIELD=SUPPLIERID,16,N1,SU,2,4,,CATNUM
)body";

}  // namespace qv
