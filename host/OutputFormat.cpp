#include "host/OutputFormat.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "host/RenderError.h"

namespace {

// A name an output's extension or --format may give, and what it asks for.
struct TypeName {
    const char* name;
    int type;
    int encoding;  // 0: from the input, else the type's own
};

// Our names for libsndfile's file types, the usual ones first. Types the
// library lists that are not here go by the extension the library gives
// them. Header-less raw files are left out: nothing could read them back
// without being told their layout.
constexpr TypeName kNames[] = {
    {"wav", SF_FORMAT_WAV, 0},
    {"wave", SF_FORMAT_WAV, 0},
    {"aiff", SF_FORMAT_AIFF, 0},
    {"aif", SF_FORMAT_AIFF, 0},
    {"aifc", SF_FORMAT_AIFF, 0},
    {"flac", SF_FORMAT_FLAC, 0},
    {"ogg", SF_FORMAT_OGG, 0},
    {"oga", SF_FORMAT_OGG, 0},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
    {"caf", SF_FORMAT_CAF, 0},
    {"w64", SF_FORMAT_W64, 0},
    {"rf64", SF_FORMAT_RF64, 0},
    {"wavex", SF_FORMAT_WAVEX, 0},
    {"au", SF_FORMAT_AU, 0},
    {"snd", SF_FORMAT_AU, 0},
    {"nist", SF_FORMAT_NIST, 0},
    {"sph", SF_FORMAT_NIST, 0},
    {"ircam", SF_FORMAT_IRCAM, 0},
    {"sf", SF_FORMAT_IRCAM, 0},
    {"mat4", SF_FORMAT_MAT4, 0},
    {"mat5", SF_FORMAT_MAT5, 0},
    {"iff", SF_FORMAT_SVX, 0},
    {"svx", SF_FORMAT_SVX, 0},
};

// Short labels for the common types; the others take the library's name.
struct Label {
    int format;
    const char* label;
};
constexpr Label kTypeLabels[] = {
    {SF_FORMAT_WAV, "WAV"}, {SF_FORMAT_AIFF, "AIFF"},       {SF_FORMAT_FLAC, "FLAC"},
    {SF_FORMAT_OGG, "Ogg"}, {SF_FORMAT_MPEG, "MPEG audio"},
};
constexpr Label kEncodingLabels[] = {
    {SF_FORMAT_PCM_S8, "8-bit PCM"},
    {SF_FORMAT_PCM_U8, "8-bit PCM"},
    {SF_FORMAT_PCM_16, "16-bit PCM"},
    {SF_FORMAT_PCM_24, "24-bit PCM"},
    {SF_FORMAT_PCM_32, "32-bit PCM"},
    {SF_FORMAT_FLOAT, "32-bit float"},
    {SF_FORMAT_DOUBLE, "64-bit float"},
    {SF_FORMAT_VORBIS, "Vorbis"},
    {SF_FORMAT_OPUS, "Opus"},
    {SF_FORMAT_MPEG_LAYER_I, "Layer I"},
    {SF_FORMAT_MPEG_LAYER_II, "Layer II"},
    {SF_FORMAT_MPEG_LAYER_III, "Layer III (MP3)"},
};

// Sample rates the lossy encoders take; libsndfile's format check does not
// know them, and its refusal only comes when the file is opened.
constexpr int kOpusRates[] = {8000, 12000, 16000, 24000, 48000};
constexpr int kMpegRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

// The encodings tried, in order, for a type that has no codec of its own.
constexpr int kPlainEncodings[] = {SF_FORMAT_PCM_24, SF_FORMAT_PCM_16, SF_FORMAT_PCM_32,
                                   SF_FORMAT_FLOAT,  SF_FORMAT_PCM_S8, SF_FORMAT_PCM_U8};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::vector<int> libraryList(int countCommand, int itemCommand) {
    int count = 0;
    sf_command(nullptr, countCommand, &count, sizeof count);
    std::vector<int> formats;
    for (int k = 0; k < count; ++k) {
        SF_FORMAT_INFO info{};
        info.format = k;
        if (sf_command(nullptr, itemCommand, &info, sizeof info) == 0)
            formats.push_back(info.format);
    }
    return formats;
}

struct KnownName {
    std::string name;
    int type;
    int encoding;
};

// kNames where the library has the type (and the encoding asked for),
// then the library's other types under their own extension.
const std::vector<KnownName>& knownNames() {
    static const std::vector<KnownName> names = [] {
        const std::vector<int> types = libraryList(SFC_GET_FORMAT_MAJOR_COUNT, SFC_GET_FORMAT_MAJOR);
        const std::vector<int> encodings = libraryList(SFC_GET_FORMAT_SUBTYPE_COUNT, SFC_GET_FORMAT_SUBTYPE);
        auto has = [](const std::vector<int>& list, int f) {
            return std::find(list.begin(), list.end(), f) != list.end();
        };
        std::vector<KnownName> known;
        for (const TypeName& n : kNames)
            if (has(types, n.type) && (n.encoding == 0 || has(encodings, n.encoding)))
                known.push_back({n.name, n.type, n.encoding});
        for (int k = 0; k < int(types.size()); ++k) {
            const int type = types[std::size_t(k)];
            const bool named = std::any_of(known.begin(), known.end(),
                                           [&](const KnownName& n) { return n.type == type; });
            if (named || type == SF_FORMAT_RAW)
                continue;
            SF_FORMAT_INFO info{};
            info.format = k;
            sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info);
            const std::string extension = info.extension != nullptr ? lower(info.extension) : "";
            const bool taken = std::any_of(known.begin(), known.end(),
                                           [&](const KnownName& n) { return n.name == extension; });
            if (!extension.empty() && !taken)
                known.push_back({extension, type, 0});
        }
        return known;
    }();
    return names;
}

const KnownName* findName(const std::string& name) {
    const std::string wanted = lower(name);
    for (const KnownName& n : knownNames())
        if (n.name == wanted)
            return &n;
    return nullptr;
}

// The output name's extension, without the dot; empty when it has none.
std::string extensionOf(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return "";
    return path.substr(dot + 1);
}

std::string libraryName(int format) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name != nullptr)
        return info.name;
    return "";
}

std::string typeLabel(int type) {
    for (const Label& l : kTypeLabels)
        if (l.format == type)
            return l.label;
    const std::string name = libraryName(type);
    return name.empty() ? "unknown type" : name;
}

std::string encodingLabel(int encoding) {
    for (const Label& l : kEncodingLabels)
        if (l.format == encoding)
            return l.label;
    const std::string name = libraryName(encoding);
    return name.empty() ? "unknown encoding" : name;
}

bool plainSamples(int encoding) {
    return std::find(std::begin(kPlainEncodings), std::end(kPlainEncodings), encoding) != std::end(kPlainEncodings) ||
           encoding == SF_FORMAT_DOUBLE;
}

bool writable(int format, int channels, int sampleRate) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    return sf_format_check(&info) != 0;
}

// Whether the input's encoding can go into the output type as it is. Plain
// samples go wherever the type holds them; a codec only back into its own
// type (libsndfile's check passes MP3 in WAV, which it cannot write), and of
// the MPEG layers it writes only Layer III.
bool keepsEncoding(int type, int inputType, int encoding, int channels, int sampleRate) {
    if (!writable(type | encoding, channels, sampleRate))
        return false;
    if (plainSamples(encoding))
        return true;
    if (type != inputType)
        return false;
    switch (encoding) {
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
        return false;
    case SF_FORMAT_MPEG_LAYER_III:
        return type == SF_FORMAT_MPEG;
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
        return type == SF_FORMAT_OGG;
    default:
        return true;
    }
}

// The type's own encoding: its codec, else the first plain encoding it
// holds, else any encoding the library writes into it; 0 when none.
int ownEncoding(int type, int channels, int sampleRate) {
    if (type == SF_FORMAT_OGG)
        return SF_FORMAT_VORBIS;
    if (type == SF_FORMAT_MPEG)
        return SF_FORMAT_MPEG_LAYER_III;
    for (int encoding : kPlainEncodings)
        if (writable(type | encoding, channels, sampleRate))
            return encoding;
    for (int encoding : libraryList(SFC_GET_FORMAT_SUBTYPE_COUNT, SFC_GET_FORMAT_SUBTYPE))
        if (writable(type | encoding, channels, sampleRate))
            return encoding;
    return 0;
}

template <std::size_t n>
void checkRate(const std::string& outputPath, const std::string& what, const int (&rates)[n], int sampleRate) {
    if (std::find(std::begin(rates), std::end(rates), sampleRate) != std::end(rates))
        return;
    std::string list;
    for (std::size_t k = 0; k < n; ++k)
        list += (k == 0 ? "" : k + 1 == n ? " or " : ", ") + std::to_string(rates[k]);
    throw usageError(outputPath + ": " + what + " files take only " + list + " Hz; the input is at " +
                     std::to_string(sampleRate) + " Hz");
}

}  // namespace

std::string knownTypeNames() {
    std::string list;
    for (const KnownName& n : knownNames())
        list += (list.empty() ? "" : ", ") + n.name;
    return list;
}

int chooseOutputFormat(int inputFormat, const std::string& formatName, const std::string& outputPath, bool floatSamples,
                       int channels, int sampleRate) {
    const KnownName* asked = nullptr;
    if (!formatName.empty()) {
        asked = findName(formatName);
        if (asked == nullptr)
            throw usageError("unknown --format " + formatName + "; known: " + knownTypeNames());
    } else if (const std::string extension = extensionOf(outputPath); !extension.empty()) {
        asked = findName(extension);
        if (asked == nullptr)
            throw usageError(outputPath + ": ." + extension + " names no audio file type; known: " + knownTypeNames() +
                             " (or give --format)");
    }
    const int inputType = inputFormat & SF_FORMAT_TYPEMASK;
    const int type = asked != nullptr ? asked->type : inputType;

    const int inputEncoding = inputFormat & SF_FORMAT_SUBMASK;
    int encoding;
    if (floatSamples) {
        encoding = SF_FORMAT_FLOAT;
        if (!writable(type | encoding, channels, sampleRate))
            throw usageError(outputPath + ": " + typeLabel(type) +
                             " files hold no 32-bit float samples; use WAV or AIFF with --float");
    } else if (asked != nullptr && asked->encoding != 0) {
        encoding = asked->encoding;
    } else if (keepsEncoding(type, inputType, inputEncoding, channels, sampleRate)) {
        encoding = inputEncoding;
    } else {
        encoding = ownEncoding(type, channels, sampleRate);
    }
    const int format = type | encoding;
    if (encoding == SF_FORMAT_OPUS)
        checkRate(outputPath, "Opus", kOpusRates, sampleRate);
    if (type == SF_FORMAT_MPEG)
        checkRate(outputPath, "MPEG audio", kMpegRates, sampleRate);
    if (encoding == 0 || !writable(format, channels, sampleRate))
        throw RenderError("cannot write " + outputPath + " as " +
                          (encoding == 0 ? typeLabel(type) : describeFormat(format)) + " with " +
                          std::to_string(channels) + (channels == 1 ? " channel" : " channels") + " at " +
                          std::to_string(sampleRate) + " Hz");
    return format;
}

std::string describeFormat(int format) {
    return typeLabel(format & SF_FORMAT_TYPEMASK) + ", " + encodingLabel(format & SF_FORMAT_SUBMASK);
}
