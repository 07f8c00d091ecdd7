/*
 * Stores annotations as fixed-size entries whose texts live in separately allocated blocks.
 * Growing the entry array or the array of block pointers may move those arrays but not the blocks,
 * so the text pointers in earlier entries stay valid. An append secures memory for the entry and
 * its texts before it raises the count, which is why a failure leaves the stored annotations
 * unchanged. Clearing or releasing the list invalidates the text pointers handed out before.
 */
#include "engine/read/annotation_list.h"

#include <cstdlib>
#include <cstring>

#include "engine/list_room.h"

namespace {

static_assert(edf_annotation_duration_limit + edf_annotation_description_limit <= edf_annotation_text_block_bytes,
              "the texts of one annotation fit an empty block");
static_assert(edf_annotation_description_limit <= UINT16_MAX && edf_annotation_duration_limit <= UINT8_MAX,
              "the lengths fit their entry fields");

// Room for `bytes` of text at the end of the last block, or in a new one. Null when memory runs
// out. A text never spans two blocks, so that an entry points at its bytes directly.
char* text_room(edf_annotation_list* list, size_t bytes)
{
    if (list->block_count > 0 && static_cast<size_t>(edf_annotation_text_block_bytes - list->last_block_used) >= bytes) {
        return list->blocks[list->block_count - 1] + list->last_block_used;
    }
    // The pointer's slot is secured before the block is allocated, so a failure of either leaves
    // no block without an owner.
    if (!edf_make_room(list->blocks, list->block_count, list->block_capacity)) return nullptr;
    char* block = static_cast<char*>(std::malloc(edf_annotation_text_block_bytes));
    if (block == nullptr) return nullptr;
    list->blocks[list->block_count++] = block;
    // Bytes left at the end of the previous block stay unused from here on.
    list->last_block_used = 0;
    return block;
}

}  // namespace

bool edf_append_annotation(edf_annotation_list* list, int64_t onset_ticks, const unsigned char* duration,
                           size_t duration_length, const unsigned char* description, size_t description_length)
{
    if (!edf_make_room(list->entries, list->count, list->capacity)) return false;
    const size_t bytes = duration_length + description_length;
    char* texts = nullptr;
    if (bytes > 0) {
        // Both texts are requested as one piece, because readers find the description at `texts`
        // plus the duration length. An annotation without texts takes no block space and keeps a
        // null pointer.
        texts = text_room(list, bytes);
        if (texts == nullptr) return false;
        if (duration_length > 0) std::memcpy(texts, duration, duration_length);
        if (description_length > 0) std::memcpy(texts + duration_length, description, description_length);
        list->last_block_used += static_cast<int32_t>(bytes);
    }
    edf_read_annotation_entry& entry = list->entries[list->count++];
    entry.onset_ticks = onset_ticks;
    entry.texts = texts;
    // The narrowing keeps the full lengths only while callers respect the two limits asserted
    // above.
    entry.description_length = static_cast<uint16_t>(description_length);
    entry.duration_length = static_cast<uint8_t>(duration_length);
    return true;
}

void edf_clear_annotation_list(edf_annotation_list* list)
{
    // Only the last block is kept: what follows fills it again.
    for (int32_t i = 0; i + 1 < list->block_count; ++i) std::free(list->blocks[i]);
    if (list->block_count > 1) {
        // The kept block moves to slot 0, where the next append looks for it once the count is 1.
        list->blocks[0] = list->blocks[list->block_count - 1];
        list->block_count = 1;
    }
    list->last_block_used = 0;
    list->count = 0;
}

void edf_release_annotation_list(edf_annotation_list* list)
{
    // An empty list passes through unharmed, as free accepts null; the reset below makes a second
    // release harmless too.
    for (int32_t i = 0; i < list->block_count; ++i) std::free(list->blocks[i]);
    std::free(list->blocks);
    std::free(list->entries);
    *list = edf_annotation_list{};
}
