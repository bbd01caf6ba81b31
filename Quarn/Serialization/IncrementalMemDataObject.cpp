/*
 * Implements undo snapshots as maps from names to reference-counted holders, each owning one typed
 * cell. A write looks up the same name in the base snapshot. When the base's cell equals the new
 * value, the write takes another reference to that holder; otherwise it files a new cell and marks
 * the snapshot changed. An object value serialises into a nested snapshot based on the base's
 * nested snapshot, and is replaced by the base's holder when nothing in it changed. A cell is
 * destroyed only when the last snapshot holding it releases it.
 */
#include "Quarn/Serialization/IncrementalMemDataObject.h"

#include <cstring>
#include <memory>

#include "Quarn/Serialization/SerializationUtils.h"

namespace Quarn {
namespace Serialization {

namespace {
const size_t kInitialBuckets = 193;
// Size stored in an object cell; GetObject and SetObject's base lookup both require it to be
// non-zero.
const int kObjectMarker = 1;

// One reference to a shared buffer, given back when memory runs out before it is filed.
struct CReleaseBuffer
{
    void operator()(CSharedDataBuffer* holder) const { holder->Release(); }
};
typedef std::unique_ptr<CSharedDataBuffer, CReleaseBuffer> CBufferReference;

CBufferReference NewBuffer()
{
    // The unique_ptr frees the cell if allocating the holder throws; afterwards the holder owns
    // the cell, and the result holds one reference.
    std::unique_ptr<CIncrementalDataBuffer> cell(new CIncrementalDataBuffer(0));
    CBufferReference holder(new CSharedDataBuffer(cell.get()));
    cell.release();
    return holder;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// CIncrementalDataBuffer

CIncrementalDataBuffer::CIncrementalDataBuffer(int initialSize)
    : size(0), type(TypeNone), block(nullptr), nested(nullptr)
{
    // The block is zero-filled, but the kind stays TypeNone until a Set call.
    if (initialSize > 0)
    {
        block = new char[initialSize]();
        size = initialSize;
    }
}

CIncrementalDataBuffer::~CIncrementalDataBuffer()
{
    Release();
}

// The kind is left as it was; every caller sets it afterwards.
void CIncrementalDataBuffer::Release()
{
    delete nested;
    nested = nullptr;
    delete[] block;
    block = nullptr;
    size = 0;
}

void CIncrementalDataBuffer::SetBlock(int newType, const void* data, int newSize)
{
    Release();
    // Null data or a non-positive size leaves the cell empty (block null, size 0) with only its
    // kind set.
    if (newSize > 0 && data != nullptr)
    {
        block = new char[newSize];
        std::memcpy(block, data, size_t(newSize));
        size = newSize;
    }
    type = newType;
}

bool CIncrementalDataBuffer::GetFixed(int wantedType, void* value, int wantedSize) const
{
    // Kind and byte count must both match: an int cell (4 bytes) read as float fails on the kind.
    if (type != wantedType || size != wantedSize || block == nullptr)
        return false;
    std::memcpy(value, block, size_t(wantedSize));
    return true;
}

bool CIncrementalDataBuffer::GetBool(bool& value) const
{
    if (type != TypeBool || size != 1 || block == nullptr)
        return false;
    // Any non-zero byte reads as true.
    value = block[0] != 0;
    return true;
}

bool CIncrementalDataBuffer::GetInt(int& value) const
{
    return GetFixed(TypeInt, &value, 4);
}

bool CIncrementalDataBuffer::GetFloat(float& value) const
{
    return GetFixed(TypeFloat, &value, 4);
}

bool CIncrementalDataBuffer::GetDouble(double& value) const
{
    return GetFixed(TypeDouble, &value, 8);
}

bool CIncrementalDataBuffer::GetString(char*& value) const
{
    if (type != TypeString)
        return false;
    // A null string is stored as an empty string cell, and reads back as null with success.
    if (block == nullptr || size <= 0)
    {
        value = nullptr;
        return true;
    }
    // One byte more than stored: "ab" is kept as 3 bytes with its NUL and copied into 4, so the
    // copy is terminated even if the block is not.
    char* copy = new char[size_t(size) + 1];
    std::memcpy(copy, block, size_t(size));
    copy[size] = '\0';
    value = copy;
    return true;
}

bool CIncrementalDataBuffer::GetData(void*& data, int& dataSize) const
{
    if (type != TypeData)
        return false;
    if (block == nullptr || size <= 0)
    {
        data = nullptr;
        dataSize = 0;
        return true;
    }
    char* copy = new char[size_t(size)];
    std::memcpy(copy, block, size_t(size));
    data = copy;
    dataSize = size;
    return true;
}

bool CIncrementalDataBuffer::GetObject(IDeSerialize& object) const
{
    // The marker check matches what SetObject stores.
    if (type != TypeObject || nested == nullptr || size == 0)
        return false;
    // Fails when the guard reports too deep; the guard stays alive for the whole nested
    // DeSerialize.
    CNestingGuard guard;
    if (guard.IsTooDeep())
        return false;
    return object.DeSerialize(*nested);
}

bool CIncrementalDataBuffer::SetBool(const bool& value)
{
    // Stored as one byte, 0 or 1.
    const char byte = value ? 1 : 0;
    SetBlock(TypeBool, &byte, 1);
    return true;
}

bool CIncrementalDataBuffer::SetInt(const int& value)
{
    SetBlock(TypeInt, &value, 4);
    return true;
}

bool CIncrementalDataBuffer::SetFloat(const float& value)
{
    SetBlock(TypeFloat, &value, 4);
    return true;
}

bool CIncrementalDataBuffer::SetDouble(const double& value)
{
    SetBlock(TypeDouble, &value, 8);
    return true;
}

bool CIncrementalDataBuffer::SetString(const char* value)
{
    // A null text stays distinct from "": the first has no block, while "" keeps its one NUL byte.
    if (value == nullptr)
        SetBlock(TypeString, nullptr, 0);
    else
        SetBlock(TypeString, value, int(std::strlen(value)) + 1);
    return true;
}

bool CIncrementalDataBuffer::SetData(const void* data, int dataSize)
{
    SetBlock(TypeData, data, dataSize > 0 && data != nullptr ? dataSize : 0);
    return true;
}

bool CIncrementalDataBuffer::SetObject(const ISerialize& object, const CIncrementalDataBuffer* previous,
                                       bool& unchanged)
{
    // Any earlier nested snapshot or block of this cell is destroyed first.
    Release();
    const CIncrementalMemDataObject* base = nullptr;
    // The nested snapshot uses a base only when the previous cell really held an object.
    if (previous != nullptr && previous->type == TypeObject && previous->nested != nullptr && previous->size != 0)
        base = previous->nested;
    nested = new CIncrementalMemDataObject(base);
    const bool result = object.Serialize(*nested);
    // Kind and marker are set even when Serialize fails, so the cell keeps whatever was written.
    type = TypeObject;
    size = kObjectMarker;
    // Without a base the nested snapshot starts as changed, so an object with no earlier
    // counterpart is never unchanged.
    unchanged = nested->IsUnchanged();
    return result;
}

bool CIncrementalDataBuffer::EqualsBool(const bool& value) const
{
    bool stored = false;
    // GetBool enforces the kind and the one-byte size.
    return GetBool(stored) && stored == value;
}

bool CIncrementalDataBuffer::EqualsInt(const int& value) const
{
    int stored = 0;
    return GetFixed(TypeInt, &stored, 4) && stored == value;
}

// Floats and doubles compare bit for bit: a NaN equals the same NaN (so repeated stores of an
// unchanged NaN add no step), and 0 and -0 differ, as they restore differently.
bool CIncrementalDataBuffer::EqualsFloat(const float& value) const
{
    return type == TypeFloat && size == 4 && block != nullptr && std::memcmp(block, &value, 4) == 0;
}

bool CIncrementalDataBuffer::EqualsDouble(const double& value) const
{
    return type == TypeDouble && size == 8 && block != nullptr && std::memcmp(block, &value, 8) == 0;
}

bool CIncrementalDataBuffer::EqualsString(const char* value) const
{
    if (type != TypeString)
        return false;
    // Null equals only a stored null; "" has a block and so differs from null.
    if (value == nullptr && block == nullptr)
        return true;
    if (value == nullptr || block == nullptr)
        return false;
    // The compared length includes the NUL: "ab" compares 3 bytes.
    const size_t length = std::strlen(value) + 1;
    return size_t(size) == length && std::memcmp(block, value, length) == 0;
}

bool CIncrementalDataBuffer::EqualsData(const void* data, int dataSize) const
{
    if (type != TypeData)
        return false;
    // Two empty values are equal whatever size is passed.
    if (data == nullptr && block == nullptr)
        return true;
    return dataSize == size && data != nullptr && block != nullptr && std::memcmp(block, data, size_t(size)) == 0;
}

// ---------------------------------------------------------------------------------------------
// CSharedDataBuffer

CSharedDataBuffer::~CSharedDataBuffer()
{
    delete cell;
}

void CSharedDataBuffer::Release()
{
    // The holder must be heap-allocated, since the last release deletes it.
    if (--referenceCount <= 0)
        delete this;
}

// ---------------------------------------------------------------------------------------------
// CIncrementalMemDataObject

CIncrementalMemDataObject::CIncrementalMemDataObject(const CIncrementalMemDataObject* base)
    : base(base), unchanged(base != nullptr)
{
    // A snapshot without a base starts as changed.
    values.reserve(kInitialBuckets);
}

CIncrementalMemDataObject::~CIncrementalMemDataObject()
{
    // Each holder loses one reference, so cells shared with other snapshots survive.
    for (auto& entry : values)
        entry.second->Release();
    values.clear();
}

const CIncrementalDataBuffer* CIncrementalMemDataObject::FindCell(const char* name) const
{
    // A null name finds nothing, so reads and HasValue fail for it.
    if (name == nullptr)
        return nullptr;
    const auto found = values.find(name);
    return found != values.end() ? found->second->cell : nullptr;
}

const CSharedDataBuffer* CIncrementalMemDataObject::GetHolder(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = values.find(name);
    return found != values.end() ? found->second : nullptr;
}

CSharedDataBuffer* CIncrementalMemDataObject::FindBaseHolder(const char* name) const
{
    if (base == nullptr)
        return nullptr;
    // Only the direct base is searched, one level back.
    const auto found = base->values.find(name);
    return found != base->values.end() ? found->second : nullptr;
}

bool CIncrementalMemDataObject::ReadBool(const char* name, bool& value) const
{
    const CIncrementalDataBuffer* cell = FindCell(name);
    return cell != nullptr && cell->GetBool(value);
}

bool CIncrementalMemDataObject::ReadInt(const char* name, int& value) const
{
    const CIncrementalDataBuffer* cell = FindCell(name);
    return cell != nullptr && cell->GetInt(value);
}

bool CIncrementalMemDataObject::ReadFloat(const char* name, float& value) const
{
    const CIncrementalDataBuffer* cell = FindCell(name);
    return cell != nullptr && cell->GetFloat(value);
}

bool CIncrementalMemDataObject::ReadDouble(const char* name, double& value) const
{
    const CIncrementalDataBuffer* cell = FindCell(name);
    return cell != nullptr && cell->GetDouble(value);
}

bool CIncrementalMemDataObject::ReadString(const char* name, char*& value) const
{
    const CIncrementalDataBuffer* cell = FindCell(name);
    return cell != nullptr && cell->GetString(value);
}

bool CIncrementalMemDataObject::ReadData(const char* name, void*& data, int& size) const
{
    const CIncrementalDataBuffer* cell = FindCell(name);
    return cell != nullptr && cell->GetData(data, size);
}

bool CIncrementalMemDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
    const CIncrementalDataBuffer* cell = FindCell(name);
    return cell != nullptr && cell->GetObject(object);
}

bool CIncrementalMemDataObject::HasValue(const char* name) const
{
    return FindCell(name) != nullptr;
}

template <class Equals, class Set>
bool CIncrementalMemDataObject::WritePlain(const char* name, Equals equals, Set set)
{
    if (name == nullptr)
        return false;
    // Dropping this snapshot's old value first means a second write of a name compares against the
    // base, not against the first write.
    RemoveValue(name);
    CSharedDataBuffer* previous = FindBaseHolder(name);
    // Example: the base holds x = 3. Writing x = 3 raises its holder's count from 1 to 2 and
    // leaves unchanged alone. Writing x = 4 files a new holder and clears unchanged.
    if (previous != nullptr && equals(*previous->cell))
    {
        previous->AddReference();
        // If emplace throws, the extra reference is given back.
        CBufferReference shared(previous);
        values.emplace(name, shared.get());
        shared.release();
        return true;
    }
    // Base names that are never written leave the flag as it is; only a differing write clears it.
    unchanged = false;
    CBufferReference holder = NewBuffer();
    set(*holder->cell);
    values.emplace(name, holder.get());
    holder.release();
    return true;
}

bool CIncrementalMemDataObject::WriteBool(const char* name, const bool& value)
{
    return WritePlain(
        name, [&](const CIncrementalDataBuffer& cell) { return cell.EqualsBool(value); },
        [&](CIncrementalDataBuffer& cell) { cell.SetBool(value); });
}

bool CIncrementalMemDataObject::WriteInt(const char* name, const int& value)
{
    return WritePlain(
        name, [&](const CIncrementalDataBuffer& cell) { return cell.EqualsInt(value); },
        [&](CIncrementalDataBuffer& cell) { cell.SetInt(value); });
}

bool CIncrementalMemDataObject::WriteFloat(const char* name, const float& value)
{
    return WritePlain(
        name, [&](const CIncrementalDataBuffer& cell) { return cell.EqualsFloat(value); },
        [&](CIncrementalDataBuffer& cell) { cell.SetFloat(value); });
}

bool CIncrementalMemDataObject::WriteDouble(const char* name, const double& value)
{
    return WritePlain(
        name, [&](const CIncrementalDataBuffer& cell) { return cell.EqualsDouble(value); },
        [&](CIncrementalDataBuffer& cell) { cell.SetDouble(value); });
}

bool CIncrementalMemDataObject::WriteString(const char* name, const char* value)
{
    return WritePlain(
        name, [&](const CIncrementalDataBuffer& cell) { return cell.EqualsString(value); },
        [&](CIncrementalDataBuffer& cell) { cell.SetString(value); });
}

bool CIncrementalMemDataObject::WriteData(const char* name, const void* data, int size)
{
    // Rejected before anything is removed, so the old value stays.
    if (size < 0 || (size > 0 && data == nullptr))
        return false;
    return WritePlain(
        name, [&](const CIncrementalDataBuffer& cell) { return cell.EqualsData(data, size); },
        [&](CIncrementalDataBuffer& cell) { cell.SetData(data, size); });
}

bool CIncrementalMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
    if (name == nullptr)
        return false;
    // On any later failure the name is left without a value.
    RemoveValue(name);
    CSharedDataBuffer* previous = FindBaseHolder(name);
    CBufferReference holder = NewBuffer();
    bool nestedUnchanged = false;
    const bool written =
        holder->cell->SetObject(object, previous != nullptr ? previous->cell : nullptr, nestedUnchanged);
    // A failed nested write still counts toward the flag.
    unchanged = unchanged && nestedUnchanged;
    // The new holder, with its nested snapshot, is released here by CBufferReference.
    if (!written)
        return false;
    if (nestedUnchanged && previous != nullptr)
    {
        // Every value of the nested object equals the previous one: keep only the old copy.
        previous->AddReference();
        // The new holder is released, destroying its cell and nested snapshot; the name then
        // shares the previous holder.
        holder.reset(previous);
    }
    values.emplace(name, holder.get());
    holder.release();
    return true;
}

void CIncrementalMemDataObject::Clear()
{
    for (auto& entry : values)
        entry.second->Release();
    values.clear();
    // ResetUnchanged restores the comparison for a rewrite.
    unchanged = false;
}

bool CIncrementalMemDataObject::RemoveValue(const char* name)
{
    // Always succeeds, even when the name is null or missing.
    if (name == nullptr)
        return true;
    const auto found = values.find(name);
    if (found != values.end())
    {
        CSharedDataBuffer* holder = found->second;
        // Erased before release, so the map never holds a freed holder.
        values.erase(found);
        holder->Release();
    }
    return true;
}

}  // namespace Serialization
}  // namespace Quarn
