#pragma once

// Access to the host's DSP card and chip records. A process-wide flag, the DSI-accessor flag,
// chooses between the host's DSP-interface functions (flag set: their result as a short) and
// reading or writing the records directly (flag clear: 0). SelectDSPAccessors decides it once,
// at the group's start.

#include <cstdint>

#include "Platform/Host/HostABI.h"

bool GetDSIAccessorFlag();
void SetDSIAccessorFlag(bool useFunctions);  // for the group's start and for tests
void SelectDSPAccessors();

// The chip and card lists of the DSP-card driver (null when it has none).
SHostDSPChip* GetDSPList();
SHostDSPCard* GetCardList();
bool IsCardTypePresent(int32_t cardType);  // initialises the driver; its failure is thrown
bool IsTDMSystem();

// Always through the DSP-interface functions.
int16_t DSPDoHostCommand(SHostDSPChip* dsp, uint16_t command, int32_t timeout);
int16_t DSPDoHostCommandOnEmptyPort(SHostDSPChip* dsp, uint16_t command, int32_t timeout);
int16_t DSPDoHostCommandWithData(SHostDSPChip* dsp, uint16_t command, int32_t sendFirst, int32_t readCount,
                                 int32_t* readWords, int32_t sendCount, const int32_t* sendWords);
// Masks 1, 2, 4, 8, 16, 32 wait for the bits 2, 1, 0, 7, 8, 9; other masks answer -1.
int16_t DSPWaitHostBit(SHostDSPChip* dsp, int32_t mask);
int16_t DSPSendLo24(SHostDSPChip* dsp, int32_t word, int32_t timeout);
int16_t DSPGetLo24(SHostDSPChip* dsp, int32_t* word, int32_t timeout);
int16_t DSPSendLo24Checked(SHostDSPChip* dsp, const int32_t* words, int32_t count, int32_t timeout);
int16_t DSPGetLo24Checked(SHostDSPChip* dsp, int32_t* words, int32_t count, int32_t timeout);
int16_t DSPSetHostBit(SHostDSPChip* dsp, int32_t bit, uint8_t value);
int16_t DSPGetHostBit(SHostDSPChip* dsp, int32_t bit, uint8_t* value);

// Through the functions with the flag, from the records without it.
int16_t IsDSP321(SHostDSPChip* dsp, uint8_t* out);
int16_t GetCardTypeFromDSP(SHostDSPChip* dsp, int32_t* out);
int16_t GetDriverType(SHostDSPChip* dsp, int32_t* out);
int16_t GetNextDSP(SHostDSPChip* dsp, SHostDSPChip** out);
int16_t GetDSPClient(SHostDSPChip* dsp, HostWord* out);
int16_t GetDSPClientValue(SHostDSPChip* dsp, HostWord* out);
int16_t SetDSPClientValue(SHostDSPChip* dsp, HostWord value);
int16_t GetDSPShell(SHostDSPChip* dsp, void** out);
int16_t GetDSPCoreType(SHostDSPChip* dsp, int32_t* out);
int16_t GetDSPInfoRecord(SHostDSPChip* dsp, uint8_t* out);  // 78 bytes
int16_t CreateDSPShell(void** out);
int16_t DestroyDSPShell(void* shell);
int16_t SetShellID(void* shell, HostWord id);
int16_t SetShellIsStandard(void* shell, uint8_t isStandard);
int16_t SetShellMaxLocation(void* shell, HostWord location);
int16_t SetShellDSPCode(void* shell, void* code);
int16_t SetShellHostCodeHandler(void* shell, void* handler);
bool IsPresto(SHostDSPChip* dsp);
bool IsCardType21(SHostDSPChip* dsp);
bool IsCardType18(SHostDSPChip* dsp);
bool HasDSP321();
// The record's shell pointer; null with the flag set.
void* GetDSPShellPointer(SHostDSPChip* dsp);
