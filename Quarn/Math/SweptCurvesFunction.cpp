#include "Quarn/Math/SweptCurvesFunction.h"

#include <memory>

#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/FunctionMember.h"

namespace Quarn {
namespace Math {

namespace {
const char kTypeId[] = "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}";
const int kVersion = 1;
const char kValuePrefix[] = "value";
}  // namespace

const char* CSweptCurvesFunction::GetClassTypeId()
{
    return kTypeId;
}

CSweptCurvesFunction::CSweptCurvesFunction() : defaultValue(new CConstantFunction(0.0f)) {}

CSweptCurvesFunction::~CSweptCurvesFunction()
{
    ClearCurves();
    delete defaultValue;
}

void CSweptCurvesFunction::ClearCurves()
{
    DeleteCurves();
    ring.Clear();
}

void CSweptCurvesFunction::DeleteCurves()
{
    for (int i = 0; i < values.GetSize(); ++i)
    {
        delete values[i];
        values[i] = nullptr;
    }
    values.SetSize(0, true);
}

void CSweptCurvesFunction::SetPointsCount(unsigned int count)
{
    ClearCurves();
    const int capacity = ring.Restart(count);
    values.SetSize(capacity, true);
    for (int i = 0; i < capacity; ++i)
        values[i] = nullptr;
}

void CSweptCurvesFunction::SetDefaultValue(const IFunction& curve)
{
    // Cloned first: the curve given may be the default itself.
    IFunction* copy = curve.Clone();
    delete defaultValue;
    defaultValue = copy;
}

bool CSweptCurvesFunction::AddCurve(float time, const IFunction& curve)
{
    if (ring.GetCapacity() == 0)
        return false;
    // Cloned before the ring changes: the curve given may be one the ring holds.
    IFunction* copy = curve.Clone();
    int slot = 0;
    if (!ring.Add(time, slot))
    {
        delete copy;
        return false;
    }
    delete values[slot];
    values[slot] = copy;
    return true;
}

float CSweptCurvesFunction::CurveValue(int slot, float y) const
{
    // A recorded slot can only be empty in a damaged stored state; it answers like the default.
    const IFunction* curve = values[slot];
    return curve != nullptr ? curve->GetValue(y) : defaultValue->GetValue(y);
}

float CSweptCurvesFunction::GetValue(float x, float y) const
{
    int a = 0;
    int b = 0;
    float f = 0.0f;
    switch (ring.Locate(x, a, b, f))
    {
    case CSweptRing::eNewest: return CurveValue(ring.GetNewestSlot(), y);
    case CSweptRing::eInterpolate:
    {
        const float va = CurveValue(a, y);
        const float vb = CurveValue(b, y);
        return (vb - va) * f + va;
    }
    case CSweptRing::eDefault: break;
    }
    return defaultValue->GetValue(y);
}

const IFunction* CSweptCurvesFunction::GetNextDropped() const
{
    // The ring fills its slots in turn from the first, so the slot after the newest is the next.
    const int capacity = values.GetSize();
    if (capacity == 0 || ring.GetCapacity() != capacity)
        return nullptr;
    return values[(ring.GetNewestSlot() + 1) & (capacity - 1)];
}

size_t CSweptCurvesFunction::GetHeldBytes() const
{
    size_t bytes = HeapBlockBytes(sizeof(*this)) + HeldBytesOf(defaultValue) +
                   HeapBlockBytes(size_t(values.GetSize()) * sizeof(IFunction*)) +
                   HeapBlockBytes(size_t(ring.GetCapacity()) * sizeof(float));
    for (int i = 0; i < values.GetSize(); ++i)
        bytes += HeldBytesOf(values[i]);
    return bytes;
}

IBinaryFunction* CSweptCurvesFunction::Clone() const
{
    // Nothing of the copy is left should a clone run out of memory: it owns what it holds so far.
    std::unique_ptr<CSweptCurvesFunction> copy(new CSweptCurvesFunction());
    copy->SetDefaultValue(*defaultValue);
    copy->values.SetSize(values.GetSize(), true);
    for (int i = 0; i < values.GetSize(); ++i)
        copy->values[i] = nullptr;
    for (int i = 0; i < values.GetSize(); ++i)
        copy->values[i] = values[i] != nullptr ? values[i]->Clone() : nullptr;
    copy->ring = ring;
    return copy.release();
}

bool CSweptCurvesFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool result = stream.WriteInt("version", kVersion);
    const TFunctionListWriter<CurveRing> valuesWriter(values, kValuePrefix);
    result = stream.WriteObject("values", valuesWriter) && result;
    result = ring.Serialize(stream) && result;
    result = WriteFunctionMember(stream, "defaultValue", defaultValue) && result;
    return result;
}

bool CSweptCurvesFunction::DeSerialize(const Serialization::IReadDataStream& stream)
{
    ClearCurves();
    delete defaultValue;
    defaultValue = nullptr;

    // The version is read for completeness; nothing depends on it, and it does not count.
    int version = 0;
    stream.ReadInt("version", version);
    TFunctionListReader<IFunction> valuesReader(kValuePrefix);
    bool result = stream.ReadObject("values", valuesReader) && valuesReader.HandOver(values);
    result = ring.DeSerialize(stream) && result;
    // A default stored as null is a successful read that leaves no curve.
    bool defaultRead = false;
    defaultValue = ReadFunctionMember<IFunction>(stream, "defaultValue", &defaultRead);
    result = defaultRead && result;
    if (defaultValue == nullptr)
        defaultValue = new CConstantFunction(0.0f);

    if (!ring.CheckRead(values.GetSize()))
    {
        DeleteCurves();
        delete defaultValue;
        defaultValue = new CConstantFunction(0.0f);
        return false;
    }
    return result;
}

}  // namespace Math
}  // namespace Quarn
