/*
 * Holds the text of every interface identifier that the header declares, with one constant for
 * each interface. Some constants mix upper- and lower-case hex digits, as in "421c". Matching is
 * byte for byte, so each text must stay exactly as written here.
 */
#include "Quarn/Runtime/InterfaceIds.h"

namespace Quarn {
namespace Runtime {
namespace InterfaceIds {

const char* const IConstant = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";
const char* const IFunction = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char* const IBinaryFunction = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";

// Each constant points to a string literal, so the text lives for the whole program and callers
// may keep the pointer without copying the text.
const char* const IRefreshTime = "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}";
const char* const IConstAction = "{4C631B07-8FDD-4987-9124-736B79C0F3E0}";
const char* const IConstParamInfo = "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}";
const char* const ICaptureParam = "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}";
const char* const ICaptureCurve = "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}";
const char* const ICaptureSurface = "{98B642F9-935C-4f63-94FD-66A23E6E11B2}";
const char* const ICaptureString = "{1D41C51D-D802-4836-BFC9-14D33EDE6974}";
const char* const IConstCaptureParam = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
const char* const IConstCaptureCurve = "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}";
const char* const IConstCaptureSurface = "{72BCFC64-1048-4321-BA13-3A56808BD2F3}";
const char* const IConstCaptureString = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";
const char* const IValueChangedEventProvider = "{DC3A7CEB-F679-4717-9E05-43AA308C0208}";
const char* const IConstCollection = "{678763D0-382C-4946-A1B9-5F13ACD72127}";
const char* const ICollection = "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}";

}  // namespace InterfaceIds
}  // namespace Runtime
}  // namespace Quarn
