#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if ORVANE_HAVE_X11
 #include <X11/Xlib.h>
#endif

#include <cstdlib>

namespace
{
#if ORVANE_HAVE_X11
// Xvfb without a window manager answers some atom requests with harmless errors; Xlib's default
// handler would exit the whole test run on them.
int ignoreXError (Display*, XErrorEvent*) { return 0; }
#endif

// The framework's singletons (message manager, desktop, fonts) live for the whole run, as in a host.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
} // namespace

int main (int argc, char** argv)
{
#if ORVANE_HAVE_X11
    if (std::getenv ("DISPLAY") != nullptr)
    {
        XInitThreads();
        XSetErrorHandler (ignoreXError);
    }
#endif
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}
