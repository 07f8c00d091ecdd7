// The list of extracted annotations: small fixed entries, the texts at their own length in
// blocks, handed out by edf_fetch_annotation exactly as found.
#include "engine/read/annotation_list.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/read/annotation_fetch.h"
#include "support/edf_builder.h"
#include "support/reader.h"

namespace {

using edf_test::file_builder;
using edf_test::file_kind;

// Texts of every length up to the cuts, each of its own bytes, together far more than a block.
std::string description_of(int k) { return std::string(static_cast<size_t>((k * 37) % 513), static_cast<char>('A' + k % 26)); }
std::string duration_of(int k) { return k % 16 == 0 ? std::string() : std::string(static_cast<size_t>(k % 16), static_cast<char>('0' + k % 10)); }

TEST(AnnotationList, HandsOutEveryTextExactlyAcrossTextBlocks)
{
    constexpr int count = 400;  // about 100 KiB of text
    file_builder builder(file_kind::bdf_plus);
    builder.records(count);
    builder.signal(1).samples_per_record = 200;  // 600 bytes: one annotation of any length per record
    for (int k = 0; k < count; ++k) {
        builder.annotate(k, edf_test::tal(edf_test::onset_text(k * 10000000LL + 1), {description_of(k)}, duration_of(k)));
    }
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok()) << file.kind();
    ASSERT_EQ(+file.header().annotation_count, count);
    edf_annotation annotation;
    for (int k = 0; k < count; ++k) {
        ASSERT_EQ(edf_fetch_annotation(file.handle(), k, &annotation), 0);
        EXPECT_EQ(+annotation.onset_ticks, k * 10000000LL + 1) << k;
        EXPECT_EQ(std::string(annotation.duration_text), duration_of(k)) << k;
        EXPECT_EQ(std::string(annotation.description), description_of(k)) << k;
    }
}

TEST(AnnotationList, KeepsEntriesSmallAndTextsAtTheirLength)
{
    static_assert(sizeof(edf_read_annotation_entry) <= 24, "an entry is a few words, not a field of 513 bytes");
    edf_annotation_list list{};
    const std::string text(512, 't');
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // 527 bytes each: a block takes 124 of them, and no text spans two blocks.
    for (int k = 0; k < 300; ++k) ASSERT_TRUE(edf_append_annotation(&list, k, bytes, 15, bytes, 512));
    EXPECT_EQ(list.count, 300);
    EXPECT_EQ(list.block_count, 3);
    EXPECT_EQ(list.entries[124].texts, list.blocks[1]);

    // Annotations without texts take no text bytes.
    const int32_t used = list.last_block_used;
    ASSERT_TRUE(edf_append_annotation(&list, 1, nullptr, 0, nullptr, 0));
    EXPECT_EQ(list.last_block_used, used);

    edf_clear_annotation_list(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.block_count, 1);
    ASSERT_TRUE(edf_append_annotation(&list, 7, nullptr, 0, bytes, 3));
    EXPECT_EQ(std::string(list.entries[0].texts, 3), "ttt");

    edf_release_annotation_list(&list);
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_EQ(list.blocks, nullptr);
    EXPECT_EQ(list.count + list.capacity + list.block_count + list.block_capacity, 0);
}

}  // namespace
