/*
 * Checks the skin's embedded images against the fixture's table skin::kImages: the listed resource
 * names and original file names in table order, the filename lookup, misses on empty, null or
 * unlisted names, and that each image's data starts with the PNG signature and decodes at the
 * table's width and height.
 */
#include "SkinImageFixture.h"

#include <gtest/gtest.h>

#include <cstring>

TEST (SkinResources, ListsTheSevenImagesInOrder)
{
    ASSERT_EQ (OcSkin::namedResourceListSize, skin::imageCount);
    for (int i = 0; i < skin::imageCount; ++i)
    {
        EXPECT_STREQ (OcSkin::namedResourceList[i], skin::kImages[i].resourceName);
        EXPECT_STREQ (OcSkin::originalFilenames[i], skin::kImages[i].fileName);
        EXPECT_STREQ (OcSkin::getNamedResourceOriginalFilename (skin::kImages[i].resourceName), skin::kImages[i].fileName);
    }
    // A name outside the list has no original file name.
    EXPECT_EQ (OcSkin::getNamedResourceOriginalFilename ("knob"), nullptr);
}

TEST (SkinResources, EmptyNullAndUnknownNamesYieldNothing)
{
    // Each of these, including null and names with a trailing space or in upper case, must miss.
    for (const char* name : { "", static_cast<const char*> (nullptr), "knob", "knob_png ", "KNOB_PNG", "bg_tessel" })
    {
        // Seeded non-zero so the check below proves a miss writes 0 rather than leaving size
        // untouched.
        int size = 12345;
        EXPECT_EQ (OcSkin::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0);
    }
}

TEST (SkinResources, EveryImageDecodesAtItsPixelSize)
{
    for (int i = 0; i < skin::imageCount; ++i)
    {
        int size = 0;
        const char* data = OcSkin::getNamedResource (skin::kImages[i].resourceName, size);
        ASSERT_NE (data, nullptr) << skin::kImages[i].resourceName;
        EXPECT_EQ (std::memcmp (data, "\x89PNG", 4), 0);
        const auto img = skinImage (i);
        EXPECT_EQ (img.getWidth(), skin::kImages[i].width) << skin::kImages[i].fileName;
        EXPECT_EQ (img.getHeight(), skin::kImages[i].height) << skin::kImages[i].fileName;
    }
}
