#pragma once

#include <cstdint>

#include "HostPluginLibrary/Adaptors/ObjectList.h"
#include "Platform/Host/HostABI.h"

class CPlugIn;
class CPlugInData;

// Who a published plug-in is: the manufacturer, plug-in and type identifiers, and two values
// published as pointers (the group's host context and the process id), which are kept whole.
struct SPlugInIdentity
{
    uint32_t manufacturerID;
    uint32_t plugInID;
    uint32_t typeCode;
    HostWord context;
    HostWord processID;
};

// One audio port of a published plug-in. A port joins its plug-in's input or output list on
// construction (number 0: the next number) and leaves every list it is in on destruction.
class CPlugInPort
{
public:
    virtual ~CPlugInPort();

    bool IsConnected() const { return connection != 0; }
    HostWord GetConnection() const { return connection; }
    int32_t Connect(HostWord value);
    int32_t Disconnect();
    int32_t GetNumber() const { return number; }
    CPlugIn* GetOwner() const { return owner; }
    // Publishes {1, owner, number}.
    virtual int16_t Describe();

protected:
    CPlugInPort(CPlugIn* owner, int32_t number);

    CPlugIn* owner;
    HostWord connection;  // 0 = not connected
    int32_t number;
};

class CPlugInInput : public CPlugInPort
{
public:
    CPlugInInput(CPlugIn* owner, int32_t number);
    ~CPlugInInput() override;
};

class CPlugInOutput : public CPlugInPort
{
public:
    CPlugInOutput(CPlugIn* owner, int32_t number);
    ~CPlugInOutput() override;
};

// The routine the host calls for every block, with the data blocks and ports it works on.
class CPlugInWorker
{
public:
    CPlugInWorker(CPlugIn* owner, HostProcessRoutine routine, const char* name);
    virtual ~CPlugInWorker();

    // Publishes {6, routine, 4, then count and objects of each of the four lists, name, 0}.
    virtual int16_t Describe();

    void SetRoutine(HostProcessRoutine value) { routine = value; }
    HostProcessRoutine GetRoutine() const { return routine; }
    ObjectList<CPlugInData>& GetDataBlocks() { return dataBlocks; }
    ObjectList<CPlugInInput>& GetInputs() { return inputs; }
    ObjectList<CPlugInOutput>& GetOutputs() { return outputs; }

private:
    ObjectList<CPlugInData> dataBlocks;
    ObjectList<CPlugInInput> inputs;
    ObjectList<CPlugInOutput> outputs;
    ObjectList<void> unused;
    CPlugIn* owner;
    HostProcessRoutine routine;
    const char* name;  // the owner's
    int32_t reserved;
};

// A running plug-in instance as the host's registry sees it: its identity, ports and workers.
// It registers itself on construction and withdraws on destruction; the ports it still holds
// then are deleted with it. Ports out of range and the extension answer by throwing the 16-bit
// value -9060 (no extension block exists in this program).
class CPlugIn
{
public:
    explicit CPlugIn(const SPlugInIdentity& identity);
    virtual ~CPlugIn();

    const SPlugInIdentity& GetIdentity() const { return identity; }
    virtual int32_t GetInputCount();
    // n < 0 answers 0; a change that CanChangePortCount refuses answers -7152 (-7153 for
    // outputs); else ports are added or removed at the end, the graph is published again, 0.
    virtual int32_t SetInputCount(int32_t n);
    virtual CPlugInInput* GetInput(int32_t n);
    virtual int32_t GetOutputCount();
    virtual int32_t SetOutputCount(int32_t n);
    virtual CPlugInOutput* GetOutput(int32_t n);
    virtual int32_t GetAuxCount();
    virtual CPlugInPort* GetAux(int32_t n);
    virtual void* GetExtension();
    // Describes every input, output, worker and data block of the workers, then the plug-in,
    // between the begin and end marks.
    virtual void Publish();
    // Publish for a teardown (ports deleted, the instance going): when memory runs out for the
    // descriptions, the host hears of the graph with its next publish, and the teardown goes on.
    // False when it was dropped.
    bool PublishWithinMemory();
    virtual void PublishMark(bool begin);
    virtual bool CanChangePortCount() { return false; }
    virtual CPlugInInput* CreateInput(int32_t number);
    virtual CPlugInOutput* CreateOutput(int32_t number);

    ObjectList<CPlugInInput>& GetInputs() { return inputs; }
    ObjectList<CPlugInOutput>& GetOutputs() { return outputs; }
    ObjectList<CPlugInWorker>& GetWorkers() { return workers; }

    // Publishes {1, identity words, inputs, outputs, workers}, each list as its count and objects.
    int16_t Describe();

private:
    void* ExtensionAddress();

    SPlugInIdentity identity;
    ObjectList<CPlugInInput> inputs;
    ObjectList<CPlugInOutput> outputs;
    ObjectList<CPlugInPort> auxPorts;
    ObjectList<CPlugInWorker> workers;
};
