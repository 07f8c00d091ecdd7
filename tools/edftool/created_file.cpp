/*
 * Owns a new file from its exclusive creation until it is kept or removed. The usual order is
 * create, write, finish, then keep once the file is in place. The ticket, not the descriptor,
 * decides about removal, so a finished file that was not kept is still deleted by the destructor.
 */
#include "edftool/created_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "edftool/interrupt_cleanup.h"
#include "engine/file_sync.h"

created_file::~created_file()
{
    close();
    if (ticket_ < 0) return;
    // Held across both steps: a signal between them would remove whatever had since appeared at
    // the path.
    interrupts_held held;
    unlink(path_.c_str());
    forget_on_interrupt(ticket_);
}

bool created_file::create(const std::string& path, mode_t mode)
{
    // Watched from the moment it exists; the signals are held, so nothing of another's that
    // may be at `path` is removed meanwhile.
    interrupts_held held;
    const int ticket = remove_on_interrupt(path);
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0) {
        // Saved because forgetting the ticket may change errno, which the caller reads.
        const int error = errno;
        forget_on_interrupt(ticket);
        errno = error;
        return false;
    }
    path_ = path;
    descriptor_ = descriptor;
    ticket_ = ticket;
    return true;
}

void created_file::take_owner_and_mode(uid_t owner, gid_t group, mode_t mode)
{
    // Owner before mode, because changing the owner can clear the set-user-ID and set-group-ID
    // bits.
    const int owned = fchown(descriptor_, owner, group);
    static_cast<void>(owned);
    fchmod(descriptor_, mode & 07777);
}

bool created_file::write(const void* bytes, size_t size)
{
    std::FILE* out = stream();
    return out != nullptr && std::fwrite(bytes, 1, size, out) == size;
}

bool created_file::finish()
{
    std::FILE* out = stream();
    if (out == nullptr) return false;
    const bool synced = edf_sync_stream(out) == 0;
    const int error = errno;
    // Given up before fclose, which releases the stream and its descriptor even on failure, so the
    // destructor cannot close them twice.
    stream_ = nullptr;
    descriptor_ = -1;
    const bool closed = std::fclose(out) == 0;
    if (!synced) errno = error;
    return synced && closed;
}

void created_file::keep()
{
    forget_on_interrupt(ticket_);
    ticket_ = -1;
}

std::FILE* created_file::stream()
{
    if (stream_ == nullptr && descriptor_ >= 0) stream_ = fdopen(descriptor_, "wb");
    return stream_;
}

// Only for a file given up, which the destructor then removes: a failed close loses nothing.
void created_file::close()
{
    if (stream_ != nullptr) {
        static_cast<void>(std::fclose(stream_));
    } else if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
    stream_ = nullptr;
    descriptor_ = -1;
}
