/*
 * Implements a typed value cell. It holds a kind tag plus either a heap byte block for bools,
 * ints, floats, doubles, strings and raw data, or a nested in-memory data object for the object
 * kind. Every write first empties the cell through Release. Reads succeed only when the tag and
 * the stored length fit the requested kind. Serialize writes the tag under "type" and the content
 * under "value". DeSerialize rebuilds the same shape and drops values that do not fit their kind,
 * and a nesting guard refuses object nesting that goes too deep.
 */
#include "Quarn/Serialization/DataBuffer.h"

#include <cstring>

#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/SerializationUtils.h"

namespace Quarn {
namespace Serialization {

namespace {
// Length of a cell holding an object: any non-zero number marks the nested object as present.
const int kObjectMarker = 1;

// Byte count of each fixed-size kind, or -1 for the others.
int FixedLength(int type)
{
    // For example, TypeInt gives 4, so DeSerialize rejects a stored int value of any other byte
    // count.
    switch (type)
    {
    case CDataBuffer::TypeBool: return 1;
    case CDataBuffer::TypeInt:
    case CDataBuffer::TypeFloat: return 4;
    case CDataBuffer::TypeDouble: return 8;
    default: return -1;
    }
}

bool IsKnownType(int type)
{
    return type >= CDataBuffer::TypeNone && type <= CDataBuffer::TypeData;
}
}  // namespace

CDataBuffer::CDataBuffer(int size) : length(0), type(TypeNone), block(nullptr), object(nullptr)
{
    if (size > 0)
    {
        // The block starts zero-filled, and the kind stays TypeNone until a write sets it.
        block = new char[size]();
        length = size;
    }
}

CDataBuffer::~CDataBuffer()
{
    Release();
}

void CDataBuffer::Release()
{
    // Both storages are cleared so that each write starts from an empty cell. The type is left for
    // the caller to set.
    delete object;
    object = nullptr;
    delete[] block;
    block = nullptr;
    length = 0;
}

bool CDataBuffer::SetBlock(int newType, const void* data, int size)
{
    Release();
    // A size of zero or less leaves no block, so length stays 0 and later reads of fixed kinds
    // fail their length test.
    if (size > 0)
    {
        block = new char[size];
        std::memcpy(block, data, size_t(size));
        length = size;
    }
    type = newType;
    return true;
}

bool CDataBuffer::ReadFixed(int wantedType, void* value, int size) const
{
    // All three tests must pass. A cell written by WriteInt has type TypeInt and length 4, so
    // ReadFloat fails on it even though the sizes match.
    if (type != wantedType || length != size || block == nullptr)
        return false;
    std::memcpy(value, block, size_t(size));
    return true;
}

bool CDataBuffer::ReadBool(bool& value) const
{
    if (type != TypeBool || length != 1 || block == nullptr)
        return false;
    // Any non-zero byte reads as true: a damaged byte must not become an invalid bool.
    value = block[0] != 0;
    return true;
}

bool CDataBuffer::ReadInt(int& value) const
{
    return ReadFixed(TypeInt, &value, 4);
}

bool CDataBuffer::ReadFloat(float& value) const
{
    return ReadFixed(TypeFloat, &value, 4);
}

bool CDataBuffer::ReadDouble(double& value) const
{
    return ReadFixed(TypeDouble, &value, 8);
}

bool CDataBuffer::ReadString(char*& value) const
{
    if (type != TypeString)
        return false;
    if (block == nullptr || length <= 0)
    {
        // A string cell with no bytes reads as a null pointer rather than an empty text, and the
        // call still succeeds.
        value = nullptr;
        return true;
    }
    // The copy is terminated whatever the block holds.
    char* copy = new char[size_t(length) + 1];
    std::memcpy(copy, block, size_t(length));
    copy[length] = '\0';
    value = copy;
    return true;
}

bool CDataBuffer::ReadData(void*& data, int& size) const
{
    if (type != TypeData)
        return false;
    if (block == nullptr || length <= 0)
    {
        data = nullptr;
        size = 0;
        return true;
    }
    // The caller receives its own new[] copy, and the cell keeps its block.
    char* copy = new char[size_t(length)];
    std::memcpy(copy, block, size_t(length));
    data = copy;
    size = length;
    return true;
}

bool CDataBuffer::ReadObject(IDeSerialize& target) const
{
    if (type != TypeObject || object == nullptr || length == 0)
        return false;
    // The guard is taken before descending into the nested object, so a chain of nested objects
    // stops at the guard's depth limit.
    CNestingGuard guard;
    if (guard.IsTooDeep())
        return false;
    return target.DeSerialize(*object);
}

bool CDataBuffer::WriteBool(const bool& value)
{
    // A bool is stored as the single byte 0 or 1, which matches the one-byte length that ReadBool
    // and IsEqual require.
    const char byte = value ? 1 : 0;
    return SetBlock(TypeBool, &byte, 1);
}

bool CDataBuffer::WriteInt(const int& value)
{
    return SetBlock(TypeInt, &value, 4);
}

bool CDataBuffer::WriteFloat(const float& value)
{
    return SetBlock(TypeFloat, &value, 4);
}

bool CDataBuffer::WriteDouble(const double& value)
{
    return SetBlock(TypeDouble, &value, 8);
}

bool CDataBuffer::WriteString(const char* value)
{
    if (value == nullptr)
        return SetBlock(TypeString, nullptr, 0);
    // The terminating NUL is stored too, so "ab" gives a three-byte block. DeSerialize requires a
    // string block to end in this NUL.
    return SetBlock(TypeString, value, int(std::strlen(value)) + 1);
}

bool CDataBuffer::WriteData(const void* data, int size)
{
    // A negative size, or bytes announced without a pointer, cannot be copied.
    if (size < 0 || (size > 0 && data == nullptr))
        return false;
    return SetBlock(TypeData, data, size);
}

bool CDataBuffer::WriteObject(const ISerialize& source)
{
    Release();
    CMemDataObject* nested = new CMemDataObject();
    // Whatever the object managed to write is kept; its failure is still reported.
    const bool result = source.Serialize(*nested);
    object = nested;
    length = kObjectMarker;
    type = TypeObject;
    return result;
}

bool CDataBuffer::IsEqual(const bool& value) const
{
    if (type != TypeBool || length != 1 || block == nullptr)
        return false;
    return (block[0] != 0) == value;
}

bool CDataBuffer::IsEqual(const int& value) const
{
    int stored = 0;
    return ReadFixed(TypeInt, &stored, 4) && stored == value;
}

bool CDataBuffer::IsEqual(const float& value) const
{
    float stored = 0.0f;
    if (!ReadFixed(TypeFloat, &stored, 4))
        return false;
    return !(stored < value || stored > value);
}

bool CDataBuffer::IsEqual(const double& value) const
{
    double stored = 0.0;
    if (!ReadFixed(TypeDouble, &stored, 8))
        return false;
    return !(stored < value || stored > value);
}

bool CDataBuffer::IsEqual(const char* value) const
{
    if (type != TypeString)
        return false;
    // A null text matches only a string cell with no block, which is the form WriteString(nullptr)
    // leaves.
    if (value == nullptr && block == nullptr)
        return true;
    if (length == 0 || value == nullptr || block == nullptr)
        return false;
    // The stored text ends at its NUL or at the end of the block, whichever comes first.
    const size_t valueLength = std::strlen(value);
    const void* end = std::memchr(block, '\0', size_t(length));
    // A block "ab\0" of length 3 gives a stored length of 2 and matches "ab". A block with no NUL
    // is compared over its full length.
    const size_t storedLength = end != nullptr ? size_t(static_cast<const char*>(end) - block) : size_t(length);
    return storedLength == valueLength && std::memcmp(block, value, valueLength) == 0;
}

bool CDataBuffer::IsEqual(const void* data, int size) const
{
    if (type != TypeData)
        return false;
    // Null data matches a data cell with no block whatever size is passed.
    if (data == nullptr && block == nullptr)
        return true;
    if (size != length)
        return false;
    if (data == nullptr || block == nullptr)
        return false;
    return std::memcmp(block, data, size_t(size)) == 0;
}

bool CDataBuffer::Serialize(IWriteDataStream& stream) const
{
    const bool typeOk = stream.WriteInt("type", type);
    if (type != TypeObject)
    {
        // A cell with no block writes zero bytes, which DeSerialize keeps as no block.
        const bool valueOk = stream.WriteData("value", block, block != nullptr ? length : 0);
        return typeOk && valueOk;
    }
    // An object cell that lost its nested object (after a failed read) has no value to write.
    if (object == nullptr)
        return false;
    const ISerialize& nested = *object;
    const bool valueOk = stream.WriteObject("value", nested);
    return typeOk && valueOk;
}

bool CDataBuffer::DeSerialize(const IReadDataStream& stream)
{
    Release();
    bool result = false;
    int storedType = TypeNone;
    // result becomes true only when a known type was read, and the later steps can still turn the
    // whole call false.
    if (stream.ReadInt("type", storedType) && IsKnownType(storedType))
    {
        type = storedType;
        result = true;
    }

    if (type != TypeObject)
    {
        void* data = nullptr;
        int size = 0;
        if (!stream.ReadData("value", data, size))
            return false;
        char* bytes = static_cast<char*>(data);
        if (bytes == nullptr || size <= 0)
        {
            // An empty block is kept as no block at all.
            delete[] bytes;
            // A missing value still counts as success for a known type and leaves an empty cell,
            // while a negative size fails.
            return result && size >= 0;
        }
        block = bytes;
        length = size;
        // A stored value that does not fit its kind is damaged: it is dropped, not half used.
        const int expected = FixedLength(type);
        // For example, a TypeDouble value of 4 bytes fails this test, and so does a string whose
        // last byte is not NUL.
        const bool fits = (expected < 0 || length == expected) && (type != TypeString || block[length - 1] == '\0');
        if (!fits)
        {
            Release();
            return false;
        }
        return result;
    }

    CNestingGuard guard;
    if (guard.IsTooDeep())
        return false;
    // The nested object is filled before it is attached. A failed read therefore leaves the cell
    // with no object, and both ReadObject and Serialize then refuse it.
    CMemDataObject* nested = new CMemDataObject();
    IDeSerialize& target = *nested;
    if (!stream.ReadObject("value", target))
    {
        delete nested;
        return false;
    }
    object = nested;
    length = kObjectMarker;
    return result;
}

}  // namespace Serialization
}  // namespace Quarn
