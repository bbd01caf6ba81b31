/*
 * Lays out a block of fields by byte offset and, in CPlugInData, keeps their values in a local
 * buffer mirrored to a buffer the host may supply. Fields are added first to fix offsets; the
 * first read or write then allocates the local buffer at the full length. Each write goes to both
 * copies, while each read refreshes from the shared one. Describing the block hands the host the
 * address of its shared-buffer pointer and copies the local values over when the host sets a new
 * one.
 */
#include "HostPluginLibrary/Adaptors/SmartStructure.h"

#include <cstring>
#include <new>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Adaptors/ObjectDescription.h"

CSmartStructure::CSmartStructure() : length(0)
{
}

CSmartStructure::~CSmartStructure()
{
}

// Offsets are the running length with no padding; e.g. with an 8-byte HostWord, three pointer
// fields land at 0, 8 and 16 and the next long at 24.
int32_t CSmartStructure::Add(int32_t size)
{
    int32_t offset = length;
    length += size;
    return offset;
}

int32_t CSmartStructure::AddLongField()
{
    return Add(4);
}

int32_t CSmartStructure::AddFloatField()
{
    return Add(4);
}

int32_t CSmartStructure::AddDoubleField()
{
    return Add(8);
}

int32_t CSmartStructure::AddByteField()
{
    return Add(1);
}

int32_t CSmartStructure::AddPointerField()
{
    return Add(static_cast<int32_t>(sizeof(HostWord)));
}

// The base structure stores nothing: every read answers 0 and every write is dropped.
int32_t CSmartStructure::ReadLong(int32_t)
{
    return 0;
}

float CSmartStructure::ReadFloat(int32_t)
{
    return 0;
}

double CSmartStructure::ReadDouble(int32_t)
{
    return 0;
}

uint8_t CSmartStructure::ReadByte(int32_t)
{
    return 0;
}

HostWord CSmartStructure::ReadPointer(int32_t)
{
    return 0;
}

void CSmartStructure::WriteLong(int32_t, int32_t)
{
}

void CSmartStructure::WriteFloat(int32_t, float)
{
}

void CSmartStructure::WriteDouble(int32_t, double)
{
}

void CSmartStructure::WriteByte(int32_t, uint8_t)
{
}

void CSmartStructure::WritePointer(int32_t, HostWord)
{
}

CPlugInData::CPlugInData() : sharedBuffer(nullptr), localBuffer(nullptr)
{
    RegisterPlugInObject(this, kHostObjectDataBlock);
}

CPlugInData::~CPlugInData()
{
    UnregisterPlugInObject(this);
    // Only the local buffer is freed; the shared one is not owned here.
    delete[] localBuffer;
}

uint8_t* CPlugInData::Access(int32_t offset, int32_t size)
{
    int32_t length = GetLength();
    // Written as offset > length - size so the sum cannot overflow; e.g. length 36 accepts a
    // 4-byte field at 32 and throws at 33.
    if (length <= 0 || offset < 0 || size > length || offset > length - size)
    {
        throw static_cast<int16_t>(kHostAdaptorOutOfRange);
    }
    // The buffer is zero-filled and sized once, at the first access, to the length at that moment.
    if (!localBuffer)
    {
        localBuffer = new (std::nothrow) uint8_t[length]();
        if (!localBuffer)
        {
            throw static_cast<int16_t>(kHostOutOfMemory);
        }
    }
    return localBuffer + offset;
}

void CPlugInData::Read(int32_t offset, void* out, int32_t size)
{
    uint8_t* local = Access(offset, size);
    // The host's copy wins on read, and the local copy is refreshed with it.
    if (sharedBuffer)
    {
        std::memcpy(local, static_cast<uint8_t*>(sharedBuffer) + offset, size);
    }
    std::memcpy(out, local, size);
}

void CPlugInData::Write(int32_t offset, const void* value, int32_t size)
{
    std::memcpy(Access(offset, size), value, size);
    if (sharedBuffer)
    {
        std::memcpy(static_cast<uint8_t*>(sharedBuffer) + offset, value, size);
    }
}

int32_t CPlugInData::ReadLong(int32_t offset)
{
    int32_t value;
    Read(offset, &value, sizeof value);
    return value;
}

float CPlugInData::ReadFloat(int32_t offset)
{
    float value;
    Read(offset, &value, sizeof value);
    return value;
}

double CPlugInData::ReadDouble(int32_t offset)
{
    double value;
    Read(offset, &value, sizeof value);
    return value;
}

HostWord CPlugInData::ReadPointer(int32_t offset)
{
    HostWord value;
    Read(offset, &value, sizeof value);
    return value;
}

void CPlugInData::WriteLong(int32_t offset, int32_t value)
{
    Write(offset, &value, sizeof value);
}

void CPlugInData::WriteFloat(int32_t offset, float value)
{
    Write(offset, &value, sizeof value);
}

void CPlugInData::WriteDouble(int32_t offset, double value)
{
    Write(offset, &value, sizeof value);
}

void CPlugInData::WritePointer(int32_t offset, HostWord value)
{
    Write(offset, &value, sizeof value);
}

int16_t CPlugInData::Describe()
{
    void* before = sharedBuffer;
    ObjectDescription description;
    description.AddLong(1);
    description.AddLong(GetPublishFlag());
    description.AddLong(GetLength());
    // The address of the pointer is published so the registry can set the shared buffer during the
    // call.
    description.AddPointer(&sharedBuffer);
    int16_t result = description.Finish(this);
    // Values written before the host supplied a buffer are carried over to the new one.
    if (sharedBuffer != before)
    {
        CopyToShared();
    }
    return result;
}

void CPlugInData::CopyToShared()
{
    if (sharedBuffer && localBuffer)
    {
        std::memcpy(sharedBuffer, localBuffer, GetLength());
    }
}

S_RTASP_CustomDataAdmin::S_RTASP_CustomDataAdmin()
{
}

S_RTASP_CustomDataAdmin::~S_RTASP_CustomDataAdmin()
{
}
