#include "core/GateEffect.h"

#include <cstring>
#include <initializer_list>

#include "core/GateRegistry.h"
#include "core/HostValue.h"
#include "core/LookAhead.h"
#include "core/NumberText.h"
#include "core/PluginFacts.h"
#include "core/RawValueRequest.h"
#include "core/TextCopy.h"

GateEffect::GateEffect(audioMasterCallback host) : AudioEffectX(host, kNumPrograms, kNumParams) {
    // Count the instance; its number is taken from the table below, once the
    // working values exist. Nothing between here and there touches the table,
    // and no other instance takes or frees a number meanwhile.
    GateNumberLock numbers;
    const int number = takeGateNumber();

    for (int k = 0; k < kNumPrograms; ++k)
        programs[k].assign(factoryPrograms[k]);

    setNumInputs(kNumInputs);
    setNumOutputs(kNumOutputs);
    hasVu();
    canMono();
    canProcessReplacing();

    for (int index = 0; index < paramCount; ++index)
        setWorkingValue(*this, index, parameterTable[index].initial);
    thresholdAmplitude.store(thresholdToAmplitude(threshold.load()));
    lookAhead.store(0);
    curveChanged.store(1);
    listRefresh.store(0);
    listenTrigger.store(0);
    engine.gateGain.store(0.0f);
    engine.releasePosition.store(1.0f);
    engine.envelopeState.store(Closed);

    gateNumber.store(float(number));
    triggerSource.store(float(number));

    setProgram(0);
    assignGateToPrograms(float(number));
    markGateTaken(float(number));
    numbers.release();

    std::uint32_t stored = 0;
    if (readLookAheadSetting(stored))
        lookAhead.store(stored);
    reportLatency();
}

GateEffect::~GateEffect() {
    GateNumberLock numbers;
    freeGateNumber(gateNumber.load());
}

namespace {

std::uint32_t floatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bitsFloat(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

// A value strictly between 0 and 1 is a host value. The very value the last
// getParameter answered brings back the raw value it stood for, whatever it
// was, so a host that saves and restores within the instance's life gets
// every value back; any other reads by the rule of core/HostValue.h, which
// gives the values the editor makes back in a new instance too (all but a
// few thresholds that share their host value with a neighbouring float,
// which come back as that neighbour). Values of 0, 1 and more, and negative
// ones are raw values, as hosts that stored raw numbers hand them back.
float GateEffect::rawFromHost(VstInt32 index, float value) const {
    if (!(value > 0.0f && value < 1.0f))
        return value;
    if (index >= 0 && index < paramCount) {
        const std::uint64_t last = lastAnswer[index].load();
        if (std::uint32_t(last >> 32) == floatBits(value))
            return bitsFloat(std::uint32_t(last));
    }
    return rawFromHostValue(index, value);
}

void GateEffect::setParameter(VstInt32 index, float value) {
    value = rawFromHost(index, value);

    if (index >= 0 && index < paramCount) {
        programs[curProgram.load()].setValue(index, value);
        const float oldGateNumber = index == paramGateNumber ? gateNumber.load() : 0.0f;
        setWorkingValue(*this, index, value);
        // What a change does besides storing the value.
        switch (index) {
        case paramThreshold:
            thresholdAmplitude.store(thresholdToAmplitude(value));
            break;
        case paramGateNumber:
            moveGateNumber(oldGateNumber, value);
            break;
        case paramReleaseCurve:
            // The gain keeps its value until the block closes the gate.
            engine.envelopeState.store(Closed);
            curveChanged.store(1);
            break;
        case paramTriggerSource:
        case paramTriggerFilter:
            listRefresh.store(1);
            break;
        default:
            break;
        }
    }
    if (editor != nullptr)
        editor->postUpdate();
}

float GateEffect::getParameter(VstInt32 index) {
    const float raw = rawParameter(index);
    const float host = hostValue(raw);
    if (index >= 0 && index < paramCount)
        lastAnswer[index].store(std::uint64_t(floatBits(host)) << 32 | floatBits(raw));
    return host;
}

float GateEffect::rawParameter(VstInt32 index) const {
    return index >= 0 && index < paramCount ? workingValue(*this, index) : 0.0f;
}

void GateEffect::setProgram(VstInt32 k) {
    // The records hold programs 0..8 only; other numbers change nothing.
    if (k < 0 || k >= kNumPrograms)
        return;
    curProgram.store(k);
    const GateProgram p = programs[k].load();
    for (int index = 0; index < paramCount; ++index) {
        const ProgramField& field = parameterTable[index].field;
        if (field.real == nullptr && field.whole == nullptr)
            continue;
        // A marked field keeps the working value unless it holds less than the
        // marker (NaN too keeps it).
        const float value = programValue(p, index);
        if (!field.keepAtMarker || value < kKeepMarker)
            setParameter(index, value);
    }
}

void GateEffect::setProgramName(const char* name) {
    char text[kVstMaxProgNameLen] = {};
    copyText(text, kVstMaxProgNameLen, name);
    programs[curProgram.load()].setName(text);
}

void GateEffect::getProgramName(char* name) {
    char text[kVstMaxProgNameLen];
    programs[curProgram.load()].loadName(text);
    copyText(name, kVstMaxProgNameLen, text);
}

bool GateEffect::getProgramNameIndexed(VstInt32, VstInt32 index, char* text) {
    if (index < 0 || index >= kNumPrograms)
        return false;
    char name[kVstMaxProgNameLen];
    programs[index].loadName(name);
    copyText(text, kVstMaxProgNameLen, name);
    return true;
}

// The parameter texts hosts show, from the parameter table, cut to the
// host's kVstMaxParamStrLen; an index without a parameter gets an empty
// text, so a buffer the host did not clear never shows what it held before.
void GateEffect::getParameterLabel(VstInt32 index, char* text) {
    copyText(text, kVstMaxParamStrLen, index >= 0 && index < paramCount ? parameterTable[index].unit : "");
}

void GateEffect::getParameterName(VstInt32 index, char* text) {
    copyText(text, kVstMaxParamStrLen, index >= 0 && index < paramCount ? parameterTable[index].hostName : "");
}

namespace {

// A list item as hosts show it: its short word when it has one and does not
// fit their text.
const char* hostItem(int index, int choice, const char* item) {
    if (std::strlen(item) < std::size_t(kVstMaxParamStrLen))
        return item;
    for (const ShortWord& s : kShortWords)
        if (s.index == index && s.choice == choice)
            return s.word;
    return item;
}

}  // namespace

// The value as the editor writes it: the value row's texts, the gate number
// and the list items (a short word for one that does not fit); a whole
// number for the zoom and the softgate floor (in thousandths), which the
// editor shows as pictures.
void GateEffect::getParameterDisplay(VstInt32 index, char* text) {
    char shown[64] = "";
    const float raw = rawParameter(index);
    if (index >= 0 && index < paramCount) {
        const ParameterInfo& row = parameterTable[index];
        switch (row.kind) {
        case ParameterKind::level:
            thresholdText(shown, sizeof shown, raw);
            break;
        case ParameterKind::attackCode:
            attackText(shown, sizeof shown, raw);
            break;
        case ParameterKind::time:
            timeText(shown, sizeof shown, raw);
            break;
        case ParameterKind::triggerSource:
            // "internal" does not fit the host's text: its short word does.
            triggerSourceText(shown, sizeof shown, raw, gateNumber.load());
            if (std::strcmp(shown, kInternalSourceText) == 0)
                copyText(shown, sizeof shown, kOwnSourceWord);
            break;
        case ParameterKind::gateNumber:
            gateNumberText(shown, sizeof shown, raw);
            break;
        case ParameterKind::whole:
        case ParameterKind::floor:
            formatFixed(shown, sizeof shown, raw, 1, 0);
            break;
        case ParameterKind::choice: {
            const std::int32_t k = truncateToInt32(raw);
            copyText(shown, sizeof shown, k >= 0 && k < row.nameCount ? hostItem(index, k, row.names[k]) : "");
            break;
        }
        case ParameterKind::spare:
            break;
        }
    }
    copyText(text, kVstMaxParamStrLen, shown);
}

float GateEffect::getVu() { return 0.0f; }

void GateEffect::suspend() { clearDelayLine(engine); }

void GateEffect::setSampleRate(float rate) {
    AudioEffectX::setSampleRate(rate);
    // The delay follows the rate, so the reported latency must too.
    reportLatency();
}

bool GateEffect::getEffectName(char* name) {
    copyText(name, kVstMaxEffectNameLen, kEffectName);
    return true;
}

bool GateEffect::getVendorString(char* text) {
    copyText(text, kVstMaxVendorStrLen, kVendorString);
    return true;
}

bool GateEffect::getProductString(char* text) {
    copyText(text, kVstMaxProductStrLen, kProductString);
    return true;
}

VstInt32 GateEffect::canDo(const char* text) {
    if (text == nullptr)
        return -1;
    for (const char* yes : {"1in1out", "1in2out", "2in2out"})
        if (std::strcmp(text, yes) == 0)
            return 1;
    return -1;
}

VstIntPtr GateEffect::rawValueRequest(void* ptr) const {
    if (ptr == nullptr)
        return 0;
    RawValueRequest request;
    std::memcpy(&request, ptr, sizeof request.size);
    if (request.size != VstInt32(sizeof(RawValueRequest)))
        return 0;
    std::memcpy(&request, ptr, sizeof request);
    request.raw = rawParameter(request.index);
    std::memcpy(ptr, &request, sizeof request);
    return 1;
}

std::uint16_t GateEffect::isGateSlotTaken(VstInt32 n) {
    if (n < 0 || n >= kGateSlots)
        return 0;
    return gateRegistry().gateSlotTable[n].load();
}

void GateEffect::assignGateToPrograms(float n) {
    for (ProgramRecord& p : programs) {
        p.setValue(paramTriggerSource, n);
        p.setValue(paramGateNumber, n);
    }
}

void GateEffect::restAtFloor(double softgate) {
    if (engine.envelopeState.load() == Closed || truncateToInt32(triggerSource.load()) == kTriggerSourceNone)
        engine.gateGain.store(float(softgate / 1000.0));
}

void GateEffect::chooseLookAhead(std::uint32_t lookAheadMs) {
    lookAhead.store(lookAheadMs);
    reportLatency();
    storeLookAheadSetting(lookAheadMs);
}

void GateEffect::reportLatency() { setInitialDelay(lookAheadFrames(lookAhead.load(), getSampleRate())); }

void GateEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
    runBlock(inputs, outputs, sampleFrames, OutputMode::accumulate);
}

void GateEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    runBlock(inputs, outputs, sampleFrames, OutputMode::replace);
}

void GateEffect::runBlock(float** inputs, float** outputs, VstInt32 sampleFrames, OutputMode mode) {
    GateRegistry& registry = gateRegistry();
    const BlockSettings settings{
        .thresholdAmplitude = thresholdAmplitude.load(),
        .attack = attack.load(),
        .hold = hold.load(),
        .release = release.load(),
        .softgate = softgate.load(),
        .releaseCurve = releaseCurve.load(),
        .triggerSource = triggerSource.load(),
        .gateNumber = gateNumber.load(),
        .triggerFilter = triggerFilter.load(),
        .sampleRate = getSampleRate(),
        .lookAhead = lookAhead.load(),
        .listen = listenTrigger.load() != 0,
        .highestUsedGate = registry.highestUsedGate.load(),
    };
    runGateBlock(engine, settings, registry.syncMatrix, inputs, outputs, sampleFrames, mode);
}
