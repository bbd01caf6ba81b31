/*
 * Implements the published object graph: a plug-in with input and output ports and workers, each
 * registered with the host's registry on construction and withdrawn on destruction. Ports and
 * workers join their owner's lists themselves, and a port's destructor takes it out of every list,
 * so deleting the last entry of any list shrinks it. Publishing describes each object as a word
 * list, bracketed by begin and end marks, with the plug-in itself described last.
 */
#include "HostPluginLibrary/Adaptors/PlugIn.h"

#include <new>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Adaptors/ObjectDescription.h"
#include "HostPluginLibrary/Adaptors/SmartStructure.h"

namespace {

// Writes a list as its count followed by each object pointer in insertion order.
template <typename T>
void AddList(ObjectDescription& description, const ObjectList<T>& list)
{
    description.AddLong(list.GetCount());
    for (T* object : list)
    {
        description.AddPointer(object);
    }
}

// Adds or removes ports at the end of the list until it holds n.
template <typename Port, typename Create>
int32_t ChangePortCount(CPlugIn& plugIn, ObjectList<Port>& list, int32_t n, int32_t refusal, Create create)
{
    // Negative counts answer 0 with no change. A count equal to the current one is accepted even
    // when CanChangePortCount refuses, and still republishes.
    if (n < 0)
    {
        return 0;
    }
    if (n != list.GetCount() && !plugIn.CanChangePortCount())
    {
        return refusal;
    }
    while (list.GetCount() < n)
    {
        // New ports get the next number, e.g. growing from 2 to 4 creates numbers 3 and 4; a
        // failed creation answers the null output code, keeps the ports made so far and skips
        // publishing.
        if (!create(list.GetCount() + 1))
        {
            return kHostNullOutput;
        }
    }
    while (list.GetCount() > n)
    {
        // The port's destructor removes it from the list, so the loop makes progress.
        delete list.GetLast();
    }
    plugIn.Publish();
    return 0;
}

}  // namespace

CPlugInPort::CPlugInPort(CPlugIn* owner, int32_t number) : owner(owner), connection(0), number(number)
{
}

CPlugInPort::~CPlugInPort()
{
}

int32_t CPlugInPort::Connect(HostWord value)
{
    connection = value;
    return 0;
}

int32_t CPlugInPort::Disconnect()
{
    connection = 0;
    return 0;
}

int16_t CPlugInPort::Describe()
{
    ObjectDescription description;
    description.AddLong(1);
    description.AddPointer(owner);
    description.AddLong(number);
    return description.Finish(this);
}

CPlugInInput::CPlugInInput(CPlugIn* owner, int32_t number)
    : CPlugInPort(owner, number != 0 ? number : owner->GetInputs().GetCount() + 1)
{
    owner->GetInputs().Add(this);
    // A port whose registration runs out of memory is never made: it leaves its plug-in's list,
    // which would otherwise delete it again with the plug-in.
    try
    {
        RegisterPlugInObject(this, kHostObjectInput);
    }
    catch (...)
    {
        owner->GetInputs().Remove(this);
        throw;
    }
}

// Unregisters first, then leaves the plug-in's list and every worker's list, so none of these
// lists keeps its address.
CPlugInInput::~CPlugInInput()
{
    UnregisterPlugInObject(this);
    owner->GetInputs().Remove(this);
    for (CPlugInWorker* worker : owner->GetWorkers())
    {
        worker->GetInputs().Remove(this);
    }
}

CPlugInOutput::CPlugInOutput(CPlugIn* owner, int32_t number)
    : CPlugInPort(owner, number != 0 ? number : owner->GetOutputs().GetCount() + 1)
{
    owner->GetOutputs().Add(this);
    // A port whose registration runs out of memory is never made: it leaves its plug-in's list,
    // which would otherwise delete it again with the plug-in.
    try
    {
        RegisterPlugInObject(this, kHostObjectOutput);
    }
    catch (...)
    {
        owner->GetOutputs().Remove(this);
        throw;
    }
}

CPlugInOutput::~CPlugInOutput()
{
    UnregisterPlugInObject(this);
    owner->GetOutputs().Remove(this);
    for (CPlugInWorker* worker : owner->GetWorkers())
    {
        worker->GetOutputs().Remove(this);
    }
}

// The worker keeps the name pointer rather than a copy, so the text must outlive it.
CPlugInWorker::CPlugInWorker(CPlugIn* owner, HostProcessRoutine routine, const char* name)
    : owner(owner), routine(routine), name(name), reserved(0)
{
    owner->GetWorkers().Add(this);
    RegisterPlugInObject(this, kHostObjectWorker);
}

CPlugInWorker::~CPlugInWorker()
{
    UnregisterPlugInObject(this);
    owner->GetWorkers().Remove(this);
}

int16_t CPlugInWorker::Describe()
{
    ObjectDescription description;
    description.AddLong(6);
    // The leading 6 and 4 are published as they stand; the 4 is followed by exactly four lists.
    description.AddPointer(reinterpret_cast<const void*>(routine));
    description.AddLong(4);
    AddList(description, dataBlocks);
    AddList(description, inputs);
    AddList(description, outputs);
    AddList(description, unused);
    description.AddPointer(name);
    description.AddLong(reserved);
    return description.Finish(this);
}

CPlugIn::CPlugIn(const SPlugInIdentity& identity) : identity(identity)
{
    RegisterPlugInObject(this, kHostObjectPlugIn);
}

// Ports are deleted before the plug-in is unregistered; workers are not deleted here.
CPlugIn::~CPlugIn()
{
    // Ports that nobody deleted go with their plug-in.
    while (CPlugInInput* input = inputs.GetLast())
    {
        delete input;
    }
    while (CPlugInOutput* output = outputs.GetLast())
    {
        delete output;
    }
    UnregisterPlugInObject(this);
}

int32_t CPlugIn::GetInputCount()
{
    return inputs.GetCount();
}

int32_t CPlugIn::SetInputCount(int32_t n)
{
    return ChangePortCount(*this, inputs, n, kHostInputCountRefused,
                           [this](int32_t number) { return CreateInput(number) != nullptr; });
}

// Positions count from 1; an out-of-range position throws through ExtensionAddress, so null never
// comes back.
CPlugInInput* CPlugIn::GetInput(int32_t n)
{
    CPlugInInput* input = inputs.Get(n);
    return input ? input : static_cast<CPlugInInput*>(ExtensionAddress());
}

int32_t CPlugIn::GetOutputCount()
{
    return outputs.GetCount();
}

int32_t CPlugIn::SetOutputCount(int32_t n)
{
    return ChangePortCount(*this, outputs, n, kHostOutputCountRefused,
                           [this](int32_t number) { return CreateOutput(number) != nullptr; });
}

CPlugInOutput* CPlugIn::GetOutput(int32_t n)
{
    CPlugInOutput* output = outputs.Get(n);
    return output ? output : static_cast<CPlugInOutput*>(ExtensionAddress());
}

int32_t CPlugIn::GetAuxCount()
{
    return auxPorts.GetCount();
}

CPlugInPort* CPlugIn::GetAux(int32_t n)
{
    CPlugInPort* port = auxPorts.Get(n);
    return port ? port : static_cast<CPlugInPort*>(ExtensionAddress());
}

void* CPlugIn::GetExtension()
{
    return ExtensionAddress();
}

void* CPlugIn::ExtensionAddress()
{
    // The answers that would point into an extension block; this program never has one.
    throw static_cast<int16_t>(kHostAdaptorOutOfRange);
}

CPlugInInput* CPlugIn::CreateInput(int32_t number)
{
    return new (std::nothrow) CPlugInInput(this, number);
}

CPlugInOutput* CPlugIn::CreateOutput(int32_t number)
{
    return new (std::nothrow) CPlugInOutput(this, number);
}

// Begin publishes 2 and end publishes 3; the registry's answer is ignored.
void CPlugIn::PublishMark(bool begin)
{
    ObjectDescription description;
    description.AddLong(begin ? 2 : 3);
    description.Finish(this);
}

int16_t CPlugIn::Describe()
{
    ObjectDescription description;
    description.AddLong(1);
    description.AddLong(static_cast<int32_t>(identity.manufacturerID));
    description.AddLong(static_cast<int32_t>(identity.plugInID));
    description.AddLong(static_cast<int32_t>(identity.typeCode));
    description.AddWord(identity.context);
    description.AddWord(identity.processID);
    AddList(description, inputs);
    AddList(description, outputs);
    AddList(description, workers);
    return description.Finish(this);
}

// Any 16-bit throw is swallowed, not only the memory one; other exceptions pass on.
bool CPlugIn::PublishWithinMemory()
{
    try
    {
        Publish();
        return true;
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (int16_t)
    {
        // A description's own word for memory running out (ObjectDescription).
    }
    return false;
}

void CPlugIn::Publish()
{
    // Data blocks are gathered into one list first, so a block shared by several workers is
    // described only once.
    ObjectList<CPlugInData> blocks;
    for (CPlugInWorker* worker : workers)
    {
        for (CPlugInData* block : worker->GetDataBlocks())
        {
            blocks.Add(block);
        }
    }
    // The order is fixed: begin mark, inputs, outputs, workers, blocks, the plug-in, end mark.
    // Each result is ignored, and a throw anywhere skips the end mark.
    PublishMark(true);
    for (CPlugInInput* input : inputs)
    {
        input->Describe();
    }
    for (CPlugInOutput* output : outputs)
    {
        output->Describe();
    }
    for (CPlugInWorker* worker : workers)
    {
        worker->Describe();
    }
    for (CPlugInData* block : blocks)
    {
        block->Describe();
    }
    Describe();
    PublishMark(false);
}
