#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What each factory preset holds, as the preset tool writes it from a plug-in
// instance that has just chosen the preset from its own menu: its name and
// files, its saved state, and every parameter's value (normalised, and in its
// own units with the range they span).
namespace hosted
{
struct Reference
{
    juce::String name, category, lv2Uri, vst3Path;
    juce::MemoryBlock state;
    struct Value
    {
        juce::String id, name;
        float normalised, plain, minimum, maximum;
    };
    std::vector<Value> values;
};

inline std::vector<Reference> references()
{
    std::vector<Reference> out;
    const auto xml = juce::XmlDocument::parse (juce::File (KESTRA_PRESETS_REFERENCE));
    if (xml == nullptr)
        return out;
    for (auto* e : xml->getChildWithTagNameIterator ("PRESET"))
    {
        Reference r { e->getStringAttribute ("name"), e->getStringAttribute ("category"), e->getStringAttribute ("lv2"),
                      e->getStringAttribute ("vst3"), {}, {} };
        r.state.fromBase64Encoding (e->getStringAttribute ("state"));
        for (auto* v : e->getChildWithTagNameIterator ("VALUE"))
            r.values.push_back ({ v->getStringAttribute ("id"), v->getStringAttribute ("name"), (float) v->getDoubleAttribute ("value"),
                                  (float) v->getDoubleAttribute ("plain"), (float) v->getDoubleAttribute ("min"),
                                  (float) v->getDoubleAttribute ("max") });
        out.push_back (std::move (r));
    }
    return out;
}

inline const Reference* byName (const std::vector<Reference>& refs, const juce::String& name)
{
    for (const auto& r : refs)
        if (r.name == name)
            return &r;
    return nullptr;
}
} // namespace hosted
