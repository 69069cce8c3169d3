/*
 * Sends, receives and broadcasts buffers as a series of MPI messages, because a byte count may
 * exceed an int. Both sides cut a buffer at the same places, so they must agree on its size
 * beforehand. broadcast_inputs brings that about by sending each array's class and dimensions
 * ahead of its data.
 */
#include "mpi_transfer.h"

#include "common/inputs.h"
#include "slab_run.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace rayfold::cli {
namespace {

constexpr size_t piece = size_t(1) << 30;  // bytes per message, within MPI's int count

void broadcast_bytes(void* data, size_t bytes, MPI_Comm comm) {
    // 2.5 GiB goes as two messages of 1 GiB and one of 0.5 GiB; zero bytes make no message at all.
    for (size_t done = 0; done < bytes; done += piece)
        MPI_Bcast(static_cast<char*>(data) + done, int(std::min(piece, bytes - done)), MPI_BYTE, 0, comm);
}

}  // namespace

void send_bytes(const void* data, size_t bytes, int to, MPI_Comm comm) {
    for (size_t done = 0; done < bytes; done += piece)
        if (MPI_Send(static_cast<const char*>(data) + done, int(std::min(piece, bytes - done)), MPI_BYTE, to, 0,
                     comm) != MPI_SUCCESS)
            throw std::runtime_error("lost rank " + std::to_string(to) + " while sending it a slab");
}

void receive_bytes(void* data, size_t bytes, int from, MPI_Comm comm) {
    for (size_t done = 0; done < bytes; done += piece)
        if (MPI_Recv(static_cast<char*>(data) + done, int(std::min(piece, bytes - done)), MPI_BYTE, from, 0, comm,
                     MPI_STATUS_IGNORE) != MPI_SUCCESS)
            throw std::runtime_error("lost rank " + std::to_string(from) + " while receiving its slab");
}

std::vector<embedded::array_ptr> broadcast_inputs(std::vector<embedded::array_ptr> inputs, MPI_Comm comm) {
    int rank = 0;
    MPI_Comm_rank(comm, &rank);
    // Gives the other ranks empty slots, so that every rank goes through the same broadcasts in
    // the loop.
    inputs.resize(input_count);
    for (auto& a : inputs) {
        int64_t head[2] = {0, 0};  // class, dimension count
        std::vector<int64_t> dims;
        if (rank == 0) {
            head[0] = mxGetClassID(a.get());
            head[1] = int64_t(mxGetNumberOfDimensions(a.get()));
            dims.assign(mxGetDimensions(a.get()), mxGetDimensions(a.get()) + head[1]);
        }
        // The dimension count must arrive first, since the other ranks size dims by it.
        MPI_Bcast(head, 2, MPI_INT64_T, 0, comm);
        dims.resize(size_t(head[1]));
        MPI_Bcast(dims.data(), int(head[1]), MPI_INT64_T, 0, comm);
        // With the same class and shape allocated here, the byte count below comes out equal on
        // every rank.
        if (rank != 0) a = embedded::make_numeric(mxClassID(head[0]), std::vector<size_t>(dims.begin(), dims.end()));
        broadcast_bytes(mxGetData(a.get()), mxGetNumberOfElements(a.get()) * size_t(element_bytes(mxClassID(head[0]))), comm);
    }
    return inputs;
}

}  // namespace rayfold::cli
