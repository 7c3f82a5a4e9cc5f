/*
 * Holds the manual as two constant tables that HelpWindow::paint walks in turn: first the bands,
 * then the text blocks over them. Both give their place as a line number counted from the top of
 * the manual, which paint turns into pixels by subtracting the scroll position and multiplying by
 * the line height. Nothing in the code ties a band to its words, so the two tables have to be
 * edited together. Text that grows or shrinks moves the marks after it in the same block, while
 * later blocks keep their own first line.
 */
#include "editor/HelpText.h"

#include "core/PluginFacts.h"
#include "generated/Version.h"

const HelpBlock helpBlocks[kHelpBlockCount] = {
    {0, "\n" HW_PRODUCT_NAME "  version " HW_SHOWN_VERSION},
    {2, HW_CREDIT_LINE "\n"
                       "\n"
                       "1.  Hushwarden features\n"
                       "\n"
                       "Hushwarden is a stereo gate. Use it to gate drums or any\n"
                       "other instrument, as a noise gate, to shorten sounds, and\n"
                       "for synchronized (side chain) gating, where one track\n"
                       "opens and closes the gate of another.\n"
                       "\n"
                       "Softgating lets a share of the input pass at all times,\n"
                       "and every parameter can be automated by the host.\n"
                       "In a multitrack host that runs effects on several\n"
                       "channels at once, up to 16 sync channels connect the\n"
                       "gates with each other like patch cables.\n"
                       "\n"
                       "All audio is processed at 32-bit depth.\n"
                       "\n"
                       "Tips :\n"
                       "- A click above or below a fader handle fine-tunes the\n"
                       "  fader in small steps.\n"
                       "- A click on the wave view shows a more detailed wave of\n"
                       "  the last 1.3 seconds.\n"
                       "- To silence the output, choose \"-----\" (nothing) in\n"
                       "  the first list box instead of muting the channel.\n"
                       "- A filter (low, mid, high) in the second list box\n"
                       "  isolates one instrument in the internal trigger signal.\n"
                       "- Hold the speaker symbol down to listen to the filtered\n"
                       "  trigger signal."},
    {32,
     "2.  Hushwarden controls\n"
     "\n"
     "Threshold fader\n"
     "Sets the level at which the gate opens.\n"
     "\n"
     "Attack fader\n"
     "Sets the time the gate takes to open fully after a peak\n"
     "in the trigger signal.\n"
     "\n"
     "Hold fader\n"
     "Sets how long the gate is held open after it opened.\n"
     "\n"
     "Release fader\n"
     "Time the gate takes to return to the softgate threshold.\n"
     "\n"
     "Release curve button\n"
     "Switches the release between linear, logarithmic and soft.\n"
     "\n"
     "List box 1\n"
     "Chooses the source that opens the gate.\n"
     "\n"
     "List box 2\n"
     "Chooses a filter for the trigger signal; \"all\" means no\n"
     "filter.\n"
     "\n"
     "Speaker symbol\n"
     "Plays the filtered trigger signal while it is held down.\n"
     "\n"
     "Softgate threshold\n"
     "A click on the gate state display at the right sets how\n"
     "much of the input passes the gate permanently. Use it\n"
     "when the gating sounds too clean: a little of the sound\n"
     "then stays audible between the hits.\n"
     "\n"
     "Wave view\n"
     "The central panel shows the input (dark green), the\n"
     "trigger signal (bright green) and the output (bright\n"
     "blue). The small fader at its right zooms the view\n"
     "vertically; it does not change the audio. A click on\n"
     "the view shows the detailed wave of the last 1.3\n"
     "seconds, which then scrolls out to the left as the\n"
     "live view moves on.\n"
     "\n"
     "Gate parameter view\n"
     "Draws attack, hold, release and the softgate level as\n"
     "a graph, with the values below it, and shows the\n"
     "number of this gate, which other gates choose in their\n"
     "first list box to follow it."},
    {81,
     "Look ahead\n"
     "Chosen in the context menu (a right click on the editor):\n"
     "0, 5 or 10 ms. The gate then opens before the sound\n"
     "event, so that no attack is lost. Look ahead adds\n"
     "latency; hosts that support it compensate for it\n"
     "automatically.\n"
     "\n"
     "\n"
     "3.  An example for using synchronized gating\n"
     "\n"
     "A pad sound is to be gated to the rhythm of a drum track.\n"
     "\n"
     "1.) Insert Hushwarden on the drum channel. Set its\n"
     "threshold so that it gates the drums, and choose \"-----\"\n"
     "as its trigger in the first list box. This gate now\n"
     "outputs no audio; it only sends its trigger events.\n"
     "Its gate number shows in the gate parameter view,\n"
     "here \"Gate 1\".\n"
     "\n"
     "2.) Insert a second Hushwarden on the pad channel and\n"
     "choose \"Gate 1\" in its first list box. The pad now\n"
     "opens and closes with the drums. Shape it with the\n"
     "attack, hold and release faders.\n"
     "\n"
     "Try a short hold and release for choppy rhythms, or a\n"
     "longer release and a little softgate for a smoother\n"
     "pulse. Have fun!"},
};

// To find a band's line, add the line breaks before the mark to its block's firstLine: "Tips :"
// follows 17 breaks in the block at 2, which gives 19, and "Look ahead" opens the block at 81. A
// line inserted above "Attack fader" in the block at 32 means adding 1 to each band from 37 to 75,
// but not to 81 or 89, which belong to the next block. Painting reads only line and height; a
// height other than the 14 of a text line selects the heading colour and starts the band 5 pixels
// higher, so 24 leaves 5 pixels above and below the words.
const HelpBand helpBands[kHelpBandCount] = {
    {4, 24, "1.  Hushwarden features"},
    {19, 14, "Tips :"},
    {32, 24, "2.  Hushwarden controls"},
    {34, 14, "Threshold fader"},
    {37, 14, "Attack fader"},
    {41, 14, "Hold fader"},
    {44, 14, "Release fader"},
    {47, 14, "Release curve button"},
    {50, 14, "List box 1"},
    {53, 14, "List box 2"},
    {57, 14, "Speaker symbol"},
    {60, 14, "Softgate threshold"},
    {66, 14, "Wave view"},
    {75, 14, "Gate parameter view"},
    {81, 14, "Look ahead"},
    {89, 24, "3.  An example for using synchronized gating"},
};
