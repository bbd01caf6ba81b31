#pragma once

#include <cstdint>

#include "Platform/Host/HostABI.h"

// A structure whose fields are declared at run time: each field takes the current length as its
// offset and the length grows by the field's size, without alignment. The base only lays fields
// out; a data block (CPlugInData) also stores them.
class CSmartStructure
{
public:
    CSmartStructure();
    virtual ~CSmartStructure();

    // Each answers the new field's offset.
    int32_t AddLongField();
    int32_t AddFloatField();
    int32_t AddDoubleField();
    int32_t AddByteField();
    // A machine word: fields that carry a pointer hold it whole.
    int32_t AddPointerField();
    int32_t GetLength() const { return length; }

    virtual int32_t ReadLong(int32_t offset);
    virtual float ReadFloat(int32_t offset);
    virtual double ReadDouble(int32_t offset);
    virtual uint8_t ReadByte(int32_t offset);
    virtual HostWord ReadPointer(int32_t offset);
    virtual void WriteLong(int32_t offset, int32_t value);
    virtual void WriteFloat(int32_t offset, float value);
    virtual void WriteDouble(int32_t offset, double value);
    virtual void WriteByte(int32_t offset, uint8_t value);
    virtual void WritePointer(int32_t offset, HostWord value);

private:
    int32_t Add(int32_t size);

    int32_t length;
};

// A data block shared with the host: the host may hand over a shared buffer through the block's
// description; values are read from it when it is there (and kept in the local buffer too) and
// written to both. The local buffer is allocated on first access. A field outside the length,
// or any access before the block has a length, throws the 16-bit value -9060; a failed
// allocation throws -9006.
class CPlugInData : public CSmartStructure
{
public:
    CPlugInData();
    ~CPlugInData() override;

    int32_t ReadLong(int32_t offset) override;
    float ReadFloat(int32_t offset) override;
    double ReadDouble(int32_t offset) override;
    HostWord ReadPointer(int32_t offset) override;
    void WriteLong(int32_t offset, int32_t value) override;
    void WriteFloat(int32_t offset, float value) override;
    void WriteDouble(int32_t offset, double value) override;
    void WritePointer(int32_t offset, HostWord value) override;

    // The flag published with the block.
    virtual int32_t GetPublishFlag() { return 0; }
    // Publishes {1, flag, length, address of the shared-buffer pointer}; when the host set or
    // changed the shared buffer meanwhile, the local values are copied into it.
    virtual int16_t Describe();
    virtual void CopyToShared();

    void* GetSharedBuffer() const { return sharedBuffer; }
    const void* GetLocalBuffer() const { return localBuffer; }

private:
    void Read(int32_t offset, void* out, int32_t size);
    void Write(int32_t offset, const void* value, int32_t size);
    uint8_t* Access(int32_t offset, int32_t size);

    void* sharedBuffer;  // the host's, set through the description
    uint8_t* localBuffer;
};

// The adaptor's custom data block; registered as a data block.
class S_RTASP_CustomDataAdmin : public CPlugInData
{
public:
    S_RTASP_CustomDataAdmin();
    ~S_RTASP_CustomDataAdmin() override;
};
