#include "Quarn/Serialization/MemDataObject.h"

#include "Quarn/Serialization/SerializationUtils.h"

namespace Quarn {
namespace Serialization {

namespace {
const size_t kInitialBuckets = 193;

// A count larger than the items that follow it is damage. Items are written under consecutive
// indices, so once this many indices in a row have neither a cell nor a name, nothing more is
// looked for: the walk stays bounded by the items actually present, instead of probing up to
// the largest valid count one missing index after another.
const int kMaxMissingRun = 16;
}  // namespace

CMemDataObject::CMemDataObject()
{
    values.reserve(kInitialBuckets);
}

CMemDataObject::~CMemDataObject()
{
    Clear();
}

const CDataBuffer* CMemDataObject::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = values.find(name);
    return found != values.end() ? found->second.get() : nullptr;
}

const CDataBuffer* CMemDataObject::GetValue(const char* name) const
{
    return Find(name);
}

void CMemDataObject::Store(const char* name, std::unique_ptr<CDataBuffer> cell)
{
    values[name] = std::move(cell);
}

bool CMemDataObject::ReadBool(const char* name, bool& value) const
{
    const CDataBuffer* cell = Find(name);
    return cell != nullptr && cell->ReadBool(value);
}

bool CMemDataObject::ReadInt(const char* name, int& value) const
{
    const CDataBuffer* cell = Find(name);
    return cell != nullptr && cell->ReadInt(value);
}

bool CMemDataObject::ReadFloat(const char* name, float& value) const
{
    const CDataBuffer* cell = Find(name);
    return cell != nullptr && cell->ReadFloat(value);
}

bool CMemDataObject::ReadDouble(const char* name, double& value) const
{
    const CDataBuffer* cell = Find(name);
    return cell != nullptr && cell->ReadDouble(value);
}

bool CMemDataObject::ReadString(const char* name, char*& value) const
{
    const CDataBuffer* cell = Find(name);
    return cell != nullptr && cell->ReadString(value);
}

bool CMemDataObject::ReadData(const char* name, void*& data, int& size) const
{
    const CDataBuffer* cell = Find(name);
    return cell != nullptr && cell->ReadData(data, size);
}

bool CMemDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
    const CDataBuffer* cell = Find(name);
    return cell != nullptr && cell->ReadObject(object);
}

bool CMemDataObject::HasValue(const char* name) const
{
    return Find(name) != nullptr;
}

// A value replaces the earlier one of its name only once it is made, so a write that cannot be
// made leaves the earlier value in place.
template <class Write>
bool CMemDataObject::WriteCell(const char* name, Write write)
{
    if (name == nullptr)
        return false;
    auto cell = std::make_unique<CDataBuffer>(0);
    if (!write(*cell))
        return false;
    Store(name, std::move(cell));
    return true;
}

bool CMemDataObject::WriteBool(const char* name, const bool& value)
{
    return WriteCell(name, [&](CDataBuffer& cell) { return cell.WriteBool(value); });
}

bool CMemDataObject::WriteInt(const char* name, const int& value)
{
    return WriteCell(name, [&](CDataBuffer& cell) { return cell.WriteInt(value); });
}

bool CMemDataObject::WriteFloat(const char* name, const float& value)
{
    return WriteCell(name, [&](CDataBuffer& cell) { return cell.WriteFloat(value); });
}

bool CMemDataObject::WriteDouble(const char* name, const double& value)
{
    return WriteCell(name, [&](CDataBuffer& cell) { return cell.WriteDouble(value); });
}

bool CMemDataObject::WriteString(const char* name, const char* value)
{
    return WriteCell(name, [&](CDataBuffer& cell) { return cell.WriteString(value); });
}

bool CMemDataObject::WriteData(const char* name, const void* data, int size)
{
    return WriteCell(name, [&](CDataBuffer& cell) { return cell.WriteData(data, size); });
}

bool CMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
    if (name == nullptr)
        return false;
    auto cell = std::make_unique<CDataBuffer>(0);
    // What the object wrote before failing is kept, so nothing it did write is lost; the
    // failure is still reported to the caller.
    const bool result = cell->WriteObject(object);
    Store(name, std::move(cell));
    return result;
}

bool CMemDataObject::RemoveValue(const char* name)
{
    if (name != nullptr)
        values.erase(name);
    return true;
}

void CMemDataObject::Clear()
{
    values.clear();
}

bool CMemDataObject::Serialize(IWriteDataStream& stream) const
{
    bool result = stream.WriteInt("ItemsCount", int(values.size()));
    int i = 0;
    for (const auto& entry : values)
    {
        if (!stream.WriteString(MakeItemKey("ItemName", i).c_str(), entry.first.c_str()))
            result = false;
        const ISerialize& cell = *entry.second;
        if (!stream.WriteObject(MakeItemKey("Item", i).c_str(), cell))
            result = false;
        ++i;
    }
    return result;
}

bool CMemDataObject::DeSerialize(const IReadDataStream& stream)
{
    Clear();
    int count = 0;
    if (!stream.ReadInt("ItemsCount", count))
        return false;
    // A damaged count reads nothing rather than walking millions of missing items.
    if (!IsValidCount(count))
        return false;
    bool result = true;
    int missingRun = 0;
    for (int i = 0; i < count; ++i)
    {
        if (missingRun == kMaxMissingRun)
            return false;
        auto cell = std::make_unique<CDataBuffer>(0);
        IDeSerialize& target = *cell;
        const bool cellOk = stream.ReadObject(MakeItemKey("Item", i).c_str(), target);
        char* name = nullptr;
        const bool nameRead = stream.ReadString(MakeItemKey("ItemName", i).c_str(), name);
        const bool nameOk = nameRead && name != nullptr;
        missingRun = cellOk || nameRead ? 0 : missingRun + 1;
        if (cellOk && nameOk)
        {
            // A repeated name keeps its first value.
            values.emplace(name, std::move(cell));
        }
        else
        {
            result = false;
        }
        delete[] name;
    }
    return result;
}

}  // namespace Serialization
}  // namespace Quarn
