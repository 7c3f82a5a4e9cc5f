/*
 * Renders one track block by block: input is read and padded with silence, gated by the plug-in
 * instance, and written with the latency kept or cut off. prepare must run first, since it sets
 * the latency, the output length and the buffers that renderBlock uses. A delayed copy of the
 * input runs alongside, so that the meter and the plot compare output frames with the input frames
 * they came from.
 */
#include "host/Track.h"

#include <algorithm>

#include "core/Parameters.h"
#include "host/Stopwatch.h"

void Track::prepare(bool keepRawLatency, int blockFrames) {
    rawLatency = keepRawLatency;
    latency = std::max(0, instance->latency());
    outputFrames = rawLatency ? inputFrames + latency : inputFrames;
    for (auto& b : buffers)
        b.assign(std::size_t(blockFrames), 0.0f);
    reference = std::make_unique<DelayedCopy>(latency);
    triggerView.emplace(instance->parameter(paramTriggerFilter), double(reader->sampleRate()));
}

void Track::renderBlock(long long position, int n, RunTiming& timing) {
    // Input, then silence once the file has ended.
    const int wanted = int(std::clamp<long long>(inputFrames - framesRead, 0, n));
    int got = 0;
    if (wanted > 0) {
        Stopwatch watch(timing.reading, timing.measured);
        got = reader->read(buffer(inLeft), buffer(inRight), wanted);
    }
    if (got < wanted) {
        // The file held fewer frames than it announced.
        inputFrames = framesRead + got;
        outputFrames = rawLatency ? inputFrames + latency : inputFrames;
    }
    // The plug-in takes n frames even past the input's end; the zeros replace the last block's
    // samples and push the delayed tail out.
    std::fill(buffer(inLeft) + got, buffer(inLeft) + n, 0.0f);
    std::fill(buffer(inRight) + got, buffer(inRight) + n, 0.0f);
    meter.input(buffer(inLeft), buffer(inRight), got);
    if (plot) {
        triggerView->process(buffer(inLeft), buffer(inRight), buffer(triggerLeft), buffer(triggerRight), got);
        plot->trace.addInput(framesRead, buffer(inLeft), buffer(inRight), buffer(triggerLeft), buffer(triggerRight),
                             got);
    }
    framesRead += got;

    float* inputs[2] = {buffer(inLeft), buffer(inRight)};
    float* outputs[2] = {buffer(outLeft), buffer(outRight)};
    {
        Stopwatch watch(timing.plugin, timing.measured);
        instance->process(inputs, outputs, n);
    }
    reference->run(buffer(inLeft), buffer(inRight), buffer(refLeft), buffer(refRight), n);

    // The output file's frame at the block's start: aligned, the first
    // `latency` frames of the stream are the delay and are skipped.
    const long long first = rawLatency ? position : position - latency;
    // Aligned with latency 100 and blocks of 64, position 0 gives first -100, begin 64 and end 64,
    // so nothing is written. Position 64 gives first -36, and frames 36 to 63 become the output's
    // frames 0 to 27.
    const int begin = int(std::clamp<long long>(-first, 0, n));
    const int end = int(std::clamp<long long>(outputFrames - first, 0, n));
    if (end <= begin)
        return;
    const float* out[2] = {buffer(outLeft) + begin, buffer(outRight) + begin};
    const float* in[2] = {buffer(refLeft) + begin, buffer(refRight) + begin};
    {
        Stopwatch watch(timing.writing, timing.measured);
        writer->write(out[0], out[1], end - begin);
    }
    meter.output(out[0], out[1], in[0], in[1], end - begin);
    if (plot)
        plot->trace.addOutput(first + begin, out[0], out[1], in[0], in[1], end - begin);
}
