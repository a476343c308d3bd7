#include "../PresetReference.h"
#include "RealHost.h"

#include <gtest/gtest.h>

#include <cmath>

// The factory presets in jalv, a real LV2 host: chosen by their URI as a
// host's preset menu does, each sets every value the host then shows to the
// preset's own.
using namespace realhost;

namespace
{
class JalvPresets : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { servers = new Servers(); }
    static void TearDownTestSuite()
    {
        delete servers;
        servers = nullptr;
    }

    void SetUp() override
    {
        if (! servers->ok())
            GTEST_SKIP() << "jalv cannot run here: " << servers->why();
    }

    static Servers* servers;
};

Servers* JalvPresets::servers = nullptr;
} // namespace

TEST_F (JalvPresets, APresetSetsEveryValueTheHostShows)
{
    const auto refs = hosted::references();
    // A preset with a mode of each channel's own, and one that limits.
    for (const char* name : { "Mix Bus M/S Glue", "Vocal Peak Limit" })
    {
        SCOPED_TRACE (name);
        const auto* preset = hosted::byName (refs, name);
        ASSERT_NE (preset, nullptr);
        RunOptions o;
        o.preset = preset->lv2Uri.toStdString();
        const auto r = servers->run (o);
        ASSERT_TRUE (r.ran) << r.failure << "\n" << r.log.substr (0, 4000);

        for (const auto& v : preset->values)
        {
            const auto it = r.shown.find (v.id.toStdString());
            if (it == r.shown.end())
                ADD_FAILURE() << "the host was never told " << v.id;
            else
                EXPECT_NEAR (it->second, v.plain, 1e-4f * std::max (1.0f, std::abs (v.plain))) << v.id;
        }
    }
}
