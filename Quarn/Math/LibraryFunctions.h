#pragma once

#include "Quarn/Math/Assignable.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/FunctionsLibrary.h"

namespace Quarn {
namespace Math {

// The class identifier of the function object over each library function, held in an inline
// array so that every translation unit sees the same text at the same address. Identifiers are
// stored in saved state and compared letter for letter, so they are kept exactly as issued.
template <float (*F)(float)>
struct TFunctionTypeId;
template <float (*F)(float, float)>
struct TBinaryFunctionTypeId;

#define QUARN_MATH_FUNCTION_TYPE_ID(function, id)                                                                      \
    template <>                                                                                                        \
    struct TFunctionTypeId<&FunctionsLibrary::function>                                                                \
    {                                                                                                                  \
        static constexpr char value[] = id;                                                                            \
    };
#define QUARN_MATH_BINARY_FUNCTION_TYPE_ID(function, id)                                                               \
    template <>                                                                                                        \
    struct TBinaryFunctionTypeId<&FunctionsLibrary::function>                                                          \
    {                                                                                                                  \
        static constexpr char value[] = id;                                                                            \
    };

QUARN_MATH_FUNCTION_TYPE_ID(Identity, "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}")
QUARN_MATH_FUNCTION_TYPE_ID(Negate, "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}")
QUARN_MATH_FUNCTION_TYPE_ID(Square, "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}")
QUARN_MATH_FUNCTION_TYPE_ID(SquareRoot, "{9BA5267D-D300-4315-8C25-BDF46423F139}")
QUARN_MATH_FUNCTION_TYPE_ID(Exp, "{40211AEA-B310-4254-BE94-B7E5B99CE707}")
QUARN_MATH_FUNCTION_TYPE_ID(Log, "{7367BBAB-A156-48b9-A512-4F1912C56839}")
QUARN_MATH_FUNCTION_TYPE_ID(NormExp, "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}")
QUARN_MATH_FUNCTION_TYPE_ID(NormLog, "{94E073D9-BACD-49be-B08C-A70980F5E84E}")
QUARN_MATH_FUNCTION_TYPE_ID(NormExp1, "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}")
QUARN_MATH_FUNCTION_TYPE_ID(NormLog1, "{10DF14BD-357A-4458-905B-369AD2FD8B21}")
QUARN_MATH_FUNCTION_TYPE_ID(NormExp2, "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}")
QUARN_MATH_FUNCTION_TYPE_ID(NormLog2, "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}")
QUARN_MATH_FUNCTION_TYPE_ID(NormExp3, "{F9CA1474-22AE-400b-AFC8-D9A077738A81}")
QUARN_MATH_FUNCTION_TYPE_ID(NormLog3, "{7F4CF089-3DF2-40e4-83F3-736603B40160}")
QUARN_MATH_FUNCTION_TYPE_ID(TodB, "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}")
QUARN_MATH_FUNCTION_TYPE_ID(FromdB, "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}")
QUARN_MATH_FUNCTION_TYPE_ID(Not, "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}")
QUARN_MATH_FUNCTION_TYPE_ID(Cos, "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}")
QUARN_MATH_FUNCTION_TYPE_ID(Sin, "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}")
QUARN_MATH_FUNCTION_TYPE_ID(Tan, "{4E0F4888-B561-4e5a-9563-315B667D1E18}")
QUARN_MATH_FUNCTION_TYPE_ID(Cosh, "{83C7C189-D7BB-4b92-899F-892D82545E44}")
QUARN_MATH_FUNCTION_TYPE_ID(Sinh, "{07429AE8-D018-4df8-B2F3-C9534773818F}")
QUARN_MATH_FUNCTION_TYPE_ID(Tanh, "{37350F24-0D6A-43ac-BAF2-EC78838DA237}")
QUARN_MATH_FUNCTION_TYPE_ID(Floor, "{D40F8690-718C-4618-8C0F-0557C0DE4093}")
QUARN_MATH_FUNCTION_TYPE_ID(Ceil, "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}")
QUARN_MATH_FUNCTION_TYPE_ID(Round, "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}")
QUARN_MATH_FUNCTION_TYPE_ID(Abs, "{7D162F87-5903-4052-9DE6-1A40211A5812}")

QUARN_MATH_BINARY_FUNCTION_TYPE_ID(Average, "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(Max, "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(Min, "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(Sum, "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(Difference, "{B32E9916-D75D-4a9f-B240-C07B49A87E16}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(Product, "{6CD1764A-CCA1-4872-B522-E5D286388A08}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(Power, "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(Division, "{B5669294-5F80-4c67-B405-5D4B61363532}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(Module, "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(Distance, "{9704DD1D-629D-45ea-AB62-D54657D47EC9}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(Equality, "{63B8D979-D152-438a-87B6-B48231AA2B6E}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(NotEqual, "{BA4B3571-18B4-41af-90BE-C43889CFB186}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(LowerThan, "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(LowerThanEqual, "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(GreaterThan, "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(GreaterThanEqual, "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(And, "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(Or, "{31547569-62DE-4f2d-817B-E272ACD7E188}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(X, "{665E9CCB-3130-40d1-A010-CF45501EF826}")
QUARN_MATH_BINARY_FUNCTION_TYPE_ID(Y, "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}")

#undef QUARN_MATH_FUNCTION_TYPE_ID
#undef QUARN_MATH_BINARY_FUNCTION_TYPE_ID

// A library function of one argument as a curve object. It has no state besides its class, so
// it persists as its class identifier alone and evaluates without allocating or locking.
template <float (*F)(float)>
class TFunction : public virtual IFunction, public TIAssignable<IFunction>
{
public:
    static const char* GetClassTypeId() { return TFunctionTypeId<F>::value; }

    // The shared instance, built on first use (from any thread) and alive until unload. Users
    // clone it or keep a plain pointer to it; nobody deletes it.
    static TFunction* GetInstance()
    {
        static TFunction instance;
        return &instance;
    }

    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue(float x) const override { return F(x); }
    IFunction* Clone() const override { return new TFunction(); }
    // Stateless: any object of the same class is already equal.
    bool AssignFrom(const IFunction& source) override { return dynamic_cast<const TFunction*>(&source) != nullptr; }
};

// A library function of two arguments as a surface object; the first argument is passed first.
template <float (*F)(float, float)>
class TBinaryFunction : public virtual IBinaryFunction, public TIAssignable<IBinaryFunction>
{
public:
    static const char* GetClassTypeId() { return TBinaryFunctionTypeId<F>::value; }

    static TBinaryFunction* GetInstance()
    {
        static TBinaryFunction instance;
        return &instance;
    }

    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue(float x, float y) const override { return F(x, y); }
    IBinaryFunction* Clone() const override { return new TBinaryFunction(); }
    bool AssignFrom(const IBinaryFunction& source) override
    {
        return dynamic_cast<const TBinaryFunction*>(&source) != nullptr;
    }
};

// The shared objects that the composites use as defaults and fallbacks.
inline IFunction* GetSharedIdentity()
{
    return TFunction<&FunctionsLibrary::Identity>::GetInstance();
}
inline IBinaryFunction* GetSharedAverage()
{
    return TBinaryFunction<&FunctionsLibrary::Average>::GetInstance();
}

}  // namespace Math
}  // namespace Quarn
