#pragma once

namespace Quarn {
namespace Runtime {

// Identifiers of the interfaces that objects are created as or published under. They are stored
// in saved state and compared as exact texts, letter case included.
namespace InterfaceIds {

// Interfaces of the function objects, through which stored functions are rebuilt.
extern const char* const IConstant;
extern const char* const IFunction;
extern const char* const IBinaryFunction;

// Interfaces of the data-model objects that dynamic objects publish.
extern const char* const IRefreshTime;
extern const char* const IConstAction;
extern const char* const IConstParamInfo;
// TICaptureObject over float / IFunction const& / IBinaryFunction const& / char const*.
extern const char* const ICaptureParam;
extern const char* const ICaptureCurve;
extern const char* const ICaptureSurface;
extern const char* const ICaptureString;
// TIConstCaptureObject over the same value types.
extern const char* const IConstCaptureParam;
extern const char* const IConstCaptureCurve;
extern const char* const IConstCaptureSurface;
extern const char* const IConstCaptureString;
extern const char* const IValueChangedEventProvider;
extern const char* const IConstCollection;
extern const char* const ICollection;

}  // namespace InterfaceIds

}  // namespace Runtime
}  // namespace Quarn
