// Moving data between the ranks of rayfold-mpi: bytes in pieces small
// enough for MPI's int counts, and the module inputs broadcast from rank 0.
#pragma once

#include "embedded_host.h"

#include <mpi.h>

#include <cstddef>
#include <vector>

namespace rayfold::cli {

// Throw std::runtime_error when the other rank is lost (the communicator
// must return errors rather than end the job).
void send_bytes(const void* data, size_t bytes, int to, MPI_Comm comm);
void receive_bytes(void* data, size_t bytes, int from, MPI_Comm comm);

// Rank 0 passes the ten inputs it read; every other rank receives copies of them.
std::vector<embedded::array_ptr> broadcast_inputs(std::vector<embedded::array_ptr> inputs, MPI_Comm comm);

}  // namespace rayfold::cli
