/*
 * Cuts a byte stream into blocks, deflates them in parallel and writes the results in input order
 * as one gzip member. The calling thread fills a block, queues it for the workers and keeps it in
 * a second, ordered list; it alone takes finished blocks from the front of that list, merges their
 * checksums and calls the output. One mutex guards the work queue, the stop flag and each block's
 * done flag, while the rest of the pipeline's changing state belongs to the calling thread. Write
 * may be called repeatedly, then Finish once; with one thread the same path runs without workers.
 */
#include "payload/parallel_gzip.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/byte_order.h"

namespace zandrel {

namespace {

// Deflate looks back at most this far; a block primed with it compresses as
// if the stream had never been cut.
constexpr std::size_t kWindowSize = 32 * 1024;
// 2^15 is 32768, so this must stay in step with kWindowSize.
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
// Modification time 0 and no name, so equal input gives equal bytes; the
// device that unpacks it runs Unix.
constexpr std::uint8_t kGzipHeader[] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
constexpr std::size_t kGzipTrailerSize = 8;
// Keeps block lengths and the buffers sized from them within zlib's 32-bit uInt counters.
constexpr std::size_t kLargestBlock = std::size_t{1} << 30;

Status CompressionFailure(const std::string& reason) {
    return Failure::Compress(reason);
}

Status OutOfMemory() {
    return Failure::OutOfMemory(Action::Compress);
}

Status ZlibFailure(int code, const z_stream& stream) {
    if (code == Z_MEM_ERROR) return OutOfMemory();
    std::string reason = "zlib error " + std::to_string(code);
    if (stream.msg != nullptr) reason += std::string(" (") + stream.msg + ")";
    return CompressionFailure(reason);
}

// One piece of the stream with its result. Between being queued and being marked done it belongs
// to a worker, and the calling thread must leave it alone.
struct Block {
    std::vector<std::uint8_t> input;  // the dictionary, then the block's own data
    std::size_t dictionaryLength = 0;
    std::size_t dataLength = 0;
    bool last = false;

    std::vector<std::uint8_t> output;
    // The valid part of output, which is often larger because the buffer is sized to a bound and
    // kept for reuse.
    std::size_t outputLength = 0;
    std::uint32_t crc = 0;
    Status status = Status::Ok();
    bool done = false;  // written under the pipeline's lock

    const std::uint8_t* data() const { return input.data() + dictionaryLength; }
};

// One raw deflate stream, reset for every block it compresses.
class Deflater {
public:
    Deflater() {
        // Negative window bits select raw deflate without a zlib header or checksum, so the pieces
        // can sit inside our own gzip wrapper. A failed init is kept and reported by the first
        // Compress.
        init_ =
            deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
    }
    ~Deflater() {
        if (init_ == Z_OK) deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Turns a failed allocation into a status, since an exception leaving a worker thread would
    // end the process.
    Status Compress(Block& block) {
        try {
            return CompressBlock(block);
        } catch (const std::bad_alloc&) {
            return OutOfMemory();
        }
    }

private:
    Status CompressBlock(Block& block) {
        if (init_ != Z_OK) return ZlibFailure(init_, stream_);
        // The reset drops the previous block's history, so the dictionary has to be set again,
        // before any data is deflated.
        int code = deflateReset(&stream_);
        if (code == Z_OK && block.dictionaryLength > 0) {
            code = deflateSetDictionary(&stream_, block.input.data(), static_cast<uInt>(block.dictionaryLength));
        }
        if (code != Z_OK) return ZlibFailure(code, stream_);

        // Covers only the block's own data; the dictionary bytes were already counted in earlier
        // blocks.
        block.crc = static_cast<std::uint32_t>(crc32(0L, block.data(), static_cast<uInt>(block.dataLength)));
        // The bound covers a finished stream; a sync flush adds an empty stored block.
        const std::size_t bound = deflateBound(&stream_, static_cast<uLong>(block.dataLength)) + 16;
        if (block.output.size() < bound) block.output.resize(bound);

        // Only the last block may carry deflate's final marker; a sync flush leaves the stream
        // open for the next block.
        const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
        stream_.next_in = const_cast<Bytef*>(block.data());
        stream_.avail_in = static_cast<uInt>(block.dataLength);
        std::size_t produced = 0;
        for (;;) {
            // Recomputed from the offset on every round, as a resize may have moved the buffer.
            stream_.next_out = block.output.data() + produced;
            stream_.avail_out = static_cast<uInt>(block.output.size() - produced);
            code = deflate(&stream_, flush);
            produced = block.output.size() - stream_.avail_out;
            if (code == Z_STREAM_ERROR) return ZlibFailure(code, stream_);
            // Z_FINISH reports its end with Z_STREAM_END. A sync flush has no such code and is
            // complete once deflate leaves output room unused.
            const bool complete = block.last ? code == Z_STREAM_END : stream_.avail_out != 0;
            if (complete) break;
            if (stream_.avail_out == 0) block.output.resize(block.output.size() * 2);
        }
        block.outputLength = produced;
        return Status::Ok();
    }

    z_stream stream_{};
    int init_ = Z_OK;
};

}  // namespace

unsigned GzipThreadCount(unsigned jobs) {
    if (jobs != 0) return jobs;
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

class ParallelGzip::Pipeline {
public:
    // A block size of 0 becomes 1; otherwise Write would find every block full and never advance.
    Pipeline(GzipOutput output, GzipSettings settings)
        : output_(std::move(output)),
          blockSize_(std::clamp<std::size_t>(settings.blockSize, 1, kLargestBlock)),
          threads_(GzipThreadCount(settings.jobs)) {}

    ~Pipeline() {
        {
            // Set under the lock, so a worker about to sleep cannot miss the wake-up. Workers
            // finish the block in hand and drop what is still queued; the join comes before the
            // blocks are destroyed.
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        workAvailable_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    Status Write(const std::uint8_t* data, std::size_t length) {
        if (Status usable = Usable(); !usable.ok()) return usable;
        try {
            while (length > 0) {
                // A full block waits for more input before it goes, so that the
                // last one is always the one that finishes the stream.
                if (current_->dataLength == blockSize_) {
                    // With blocks of 131072 bytes, a first write of 300000 submits two and leaves
                    // 37856 in the current one. A write of exactly 131072 submits nothing yet.
                    if (Status submitted = Submit(false); !submitted.ok()) return submitted;
                }
                const std::size_t take = std::min(length, blockSize_ - current_->dataLength);
                std::memcpy(current_->input.data() + current_->dictionaryLength + current_->dataLength, data, take);
                current_->dataLength += take;
                data += take;
                length -= take;
            }
        } catch (const std::bad_alloc&) {
            return Fail(OutOfMemory());
        }
        return Status::Ok();
    }

    Status Finish() {
        if (Status usable = Usable(); !usable.ok()) return usable;
        try {
            // Without any input this still submits an empty last block, which gives a valid empty
            // deflate stream.
            if (Status submitted = Submit(true); !submitted.ok()) return submitted;
        } catch (const std::bad_alloc&) {
            return Fail(OutOfMemory());
        }
        while (!inFlight_.empty()) {
            if (Status emitted = EmitOldest(); !emitted.ok()) return emitted;
        }
        finished_ = true;
        std::uint8_t trailer[kGzipTrailerSize];
        StoreLittleEndian32(trailer, crc_);
        StoreLittleEndian32(trailer + 4, static_cast<std::uint32_t>(length_));  // modulo 2^32, as gzip has it
        return Put(trailer, sizeof trailer);
    }

private:
    // Starts on first use, so that a failure to start is reported like any other.
    Status Usable() {
        if (!failure_.ok()) return failure_;
        // Tested before current_, which is empty again after Finish and would otherwise start a
        // second member.
        if (finished_) return Fail(CompressionFailure("data came after the end of the stream"));
        if (current_) return Status::Ok();
        try {
            current_ = NewBlock();
            if (threads_ > 1) {
                // If a later thread fails to start, those already running stay in workers_ and the
                // destructor joins them.
                for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
            } else {
                deflater_ = std::make_unique<Deflater>();
            }
        } catch (const std::system_error& error) {
            return Fail(CompressionFailure("cannot start a thread: " + std::string(error.what())));
        } catch (const std::bad_alloc&) {
            return Fail(OutOfMemory());
        }
        // Goes out before any block, because blocks too are written only by the calling thread.
        return Put(kGzipHeader, sizeof kGzipHeader);
    }

    std::unique_ptr<Block> NewBlock() {
        std::unique_ptr<Block> block;
        if (spare_.empty()) {
            block = std::make_unique<Block>();
            // Room for a full dictionary plus a full block, so Write and Submit never need to grow
            // it.
            block->input.resize(kWindowSize + blockSize_);
        } else {
            block = std::move(spare_.back());
            spare_.pop_back();
        }
        block->dictionaryLength = 0;
        block->dataLength = 0;
        block->last = false;
        block->done = false;
        block->status = Status::Ok();
        return block;
    }

    // Hands the block being filled to the compressors and starts the next,
    // primed with the end of this one.
    Status Submit(bool last) {
        std::unique_ptr<Block> block = std::move(current_);
        block->last = last;
        if (!last) {
            current_ = NewBlock();
            // The dictionary may reach back past this block through its own dictionary. With
            // blocks of 20000 bytes, the second block gets 20000; the third sees 40000 and takes
            // the last 32768, from offset 7232.
            const std::size_t seen = block->dictionaryLength + block->dataLength;
            const std::size_t dictionary = std::min(kWindowSize, seen);
            std::memcpy(current_->input.data(), block->input.data() + seen - dictionary, dictionary);
            current_->dictionaryLength = dictionary;
        }
        if (threads_ == 1) {
            block->status = deflater_->Compress(*block);
            block->done = true;
            // Queued although already done, so that both modes share EmitOldest, whose wait then
            // passes at once.
            inFlight_.push_back(std::move(block));
            return EmitOldest();
        }
        // Kept before it is queued, so a worker never holds a block nobody owns.
        Block* queued = block.get();
        inFlight_.push_back(std::move(block));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(queued);
        }
        workAvailable_.notify_one();
        // Holds the caller back when the workers fall behind: with 4 threads, the eighth block in
        // flight makes it wait for the oldest.
        while (inFlight_.size() >= 2 * static_cast<std::size_t>(threads_)) {
            if (Status emitted = EmitOldest(); !emitted.ok()) return emitted;
        }
        return Status::Ok();
    }

    // Waits for the oldest block and writes it out; blocks leave in the order they came.
    Status EmitOldest() {
        Block& block = *inFlight_.front();
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The worker fills in the result before it sets done under this lock, so the block can
            // be read afterwards without it.
            blockDone_.wait(lock, [&block] { return block.done; });
        }
        if (!block.status.ok()) return Fail(block.status);
        // Joins two checksums without rereading data; it needs the length of the second piece, not
        // of the first.
        crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, block.crc, static_cast<z_off_t>(block.dataLength)));
        length_ += block.dataLength;
        if (Status put = Put(block.output.data(), block.outputLength); !put.ok()) return put;
        // Recycled only after the output has returned, as the next use overwrites the buffers.
        spare_.push_back(std::move(inFlight_.front()));
        inFlight_.pop_front();
        return Status::Ok();
    }

    Status Put(const std::uint8_t* data, std::size_t length) {
        if (length == 0) return Status::Ok();
        if (Status put = output_(data, length); !put.ok()) return Fail(std::move(put));
        return Status::Ok();
    }

    // Runs only on the calling thread, so failure_ needs no lock; a worker's failure arrives
    // through its block's status.
    Status Fail(Status failure) {
        failure_ = std::move(failure);
        return failure_;
    }

    void Work() {
        Deflater deflater;
        for (;;) {
            Block* block = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                workAvailable_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                // Checked before the queue, so stopping does not wait for queued blocks.
                if (stopping_) return;
                block = queue_.front();
                queue_.pop_front();
            }
            // Done outside the lock, or the workers would take turns instead of running in
            // parallel.
            Status status = deflater.Compress(*block);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                block->status = std::move(status);
                block->done = true;
            }
            blockDone_.notify_all();
        }
    }

    GzipOutput output_;
    const std::size_t blockSize_;
    const unsigned threads_;

    // The calling thread's side.
    std::unique_ptr<Block> current_;
    std::deque<std::unique_ptr<Block>> inFlight_;  // submitted, in stream order
    std::vector<std::unique_ptr<Block>> spare_;
    std::unique_ptr<Deflater> deflater_;  // with one thread only
    std::uint32_t crc_ = 0;
    std::uint64_t length_ = 0;
    bool finished_ = false;
    Status failure_ = Status::Ok();

    // Shared with the workers.
    std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable blockDone_;
    // Borrowed pointers; inFlight_ owns the blocks.
    std::deque<Block*> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

ParallelGzip::ParallelGzip(GzipOutput output, GzipSettings settings)
    : pipeline_(std::make_unique<Pipeline>(std::move(output), settings)) {}

// Defined here because unique_ptr can only delete Pipeline where its type is complete.
ParallelGzip::~ParallelGzip() = default;

Status ParallelGzip::Write(const void* data, std::size_t length) {
    return pipeline_->Write(static_cast<const std::uint8_t*>(data), length);
}

Status ParallelGzip::Finish() {
    return pipeline_->Finish();
}

}  // namespace zandrel
