/*
 * Owns the heap buffers of the dense 3D and 1D float arrays. initialize sizes and zero-fills them
 * and is reused by the sizing constructors and the copy assignments. Copies duplicate the buffer,
 * while moves hand it over and leave the source empty. The stored max and min are set only by
 * setMinMax and the move constructor.
 */
#include "source/floatArray3D.h"

#include <algorithm>
#include <cstdio>

floatArray3D::floatArray3D()
    : data(nullptr),
      index1Begin(0), index2Begin(0), index3Begin(0),
      index1End(0), index2End(0), index3End(0),
      index1Size(0), index2Size(0), index3Size(0),
      max(0), min(0)
{
}

floatArray3D::floatArray3D(long size1, long size2, long size3) : floatArray3D()
{
    initialize(size1, size2, size3);
}

// max and min start at 0 rather than being copied; the index ranges, including begins other than
// 0, are copied.
floatArray3D::floatArray3D(floatArray3D const& other)
    : data(nullptr),
      index1Begin(other.index1Begin), index2Begin(other.index2Begin), index3Begin(other.index3Begin),
      index1End(other.index1End), index2End(other.index2End), index3End(other.index3End),
      index1Size(other.index1Size), index2Size(other.index2Size), index3Size(other.index3Size),
      max(0), min(0)
{
    long count = voxelCount();
    if (count > 0) {
        data = new float[count];
        std::copy(other.data, other.data + count, data);
    }
}

floatArray3D::floatArray3D(floatArray3D&& other) noexcept
    : data(other.data),
      index1Begin(other.index1Begin), index2Begin(other.index2Begin), index3Begin(other.index3Begin),
      index1End(other.index1End), index2End(other.index2End), index3End(other.index3End),
      index1Size(other.index1Size), index2Size(other.index2Size), index3Size(other.index3Size),
      max(other.max), min(other.min)
{
    // Clearing the source's pointer and sizes makes its destructor delete nothing and its
    // voxelCount 0.
    other.data = nullptr;
    other.index1Size = other.index2Size = other.index3Size = 0;
    other.index1Begin = other.index2Begin = other.index3Begin = 0;
    other.index1End = other.index2End = other.index3End = 0;
}

floatArray3D::~floatArray3D()
{
    delete[] data;
    data = nullptr;
}

void floatArray3D::initialize(long size1, long size2, long size3)
{
    // The buffer is kept only when all three sizes match; 2 x 3 x 4 to 4 x 3 x 2 reallocates
    // although the count is equal. A count of 0 or less leaves data null.
    if (size1 != index1Size || size2 != index2Size || size3 != index3Size) {
        delete[] data;
        data = nullptr;
        long count = size1 * size2 * size3;
        if (count > 0)
            data = new float[count];
    }
    index1Size = size1;
    index2Size = size2;
    index3Size = size3;
    index1Begin = index2Begin = index3Begin = 0;
    index1End = size1 - 1;
    index2End = size2 - 1;
    index3End = size3 - 1;
    // Zero-filling runs on a kept buffer too, so every call clears the values.
    long count = voxelCount();
    if (count > 0)
        std::fill(data, data + count, 0.0f);
}

void floatArray3D::operator=(floatArray3D const& other)
{
    if (this == &other)
        return;
    // An empty target takes the source's shape. A target of other sizes is
    // reshaped as well, so that the copy never runs past its buffer.
    bool sameSizes = index1Size == other.index1Size && index2Size == other.index2Size
                     && index3Size == other.index3Size;
    // A nonempty target of equal sizes keeps its own index ranges and only takes the values; max
    // and min are never copied.
    if (voxelCount() == 0 || !sameSizes) {
        initialize(other.index1Size, other.index2Size, other.index3Size);
        index1Begin = other.index1Begin;
        index2Begin = other.index2Begin;
        index3Begin = other.index3Begin;
        index1End = other.index1End;
        index2End = other.index2End;
        index3End = other.index3End;
    }
    long count = other.voxelCount();
    if (count > 0)
        std::copy(other.data, other.data + count, data);
}

void floatArray3D::setMinMax()
{
    long count = voxelCount();
    // An empty volume keeps its previous max and min, which are still printed.
    if (count > 0) {
        min = max = data[0];
        for (long i = 0; i < count; ++i) {
            if (data[i] < min)
                min = data[i];
            if (data[i] > max)
                max = data[i];
        }
    }
    std::printf("intensity range: %f %f\n", min, max);
}

void floatArray3D::setToValue(float value)
{
    long count = voxelCount();
    if (count > 0)
        std::fill(data, data + count, value);
}

void floatArray3D::operator*=(float factor)
{
    long count = voxelCount();
    for (long i = 0; i < count; ++i)
        data[i] *= factor;
}

// The copy keeps the index ranges; dividing by 0 follows IEEE float rules, giving infinities or
// NaN.
floatArray3D floatArray3D::operator/(float divisor) const
{
    floatArray3D result(*this);
    long count = voxelCount();
    for (long i = 0; i < count; ++i)
        result.data[i] /= divisor;
    return result;
}

floatArray1D::floatArray1D() : data(nullptr), index1Begin(0), index1Size(0) {}

floatArray1D::floatArray1D(long size) : floatArray1D()
{
    initialize(size);
}

floatArray1D::floatArray1D(floatArray1D const& other)
    : data(nullptr), index1Begin(other.index1Begin), index1Size(other.index1Size)
{
    if (index1Size > 0) {
        data = new float[index1Size];
        std::copy(other.data, other.data + index1Size, data);
    }
}

floatArray1D& floatArray1D::operator=(floatArray1D const& other)
{
    if (this != &other) {
        // initialize zeroes the buffer before it is overwritten; an equal size keeps the buffer.
        initialize(other.index1Size);
        index1Begin = other.index1Begin;
        if (index1Size > 0)
            std::copy(other.data, other.data + index1Size, data);
    }
    return *this;
}

floatArray1D::~floatArray1D()
{
    delete[] data;
    data = nullptr;
}

void floatArray1D::initialize(long size)
{
    // As in floatArray3D::initialize, a new size reallocates and a size of 0 or less leaves data
    // null.
    if (size != index1Size) {
        delete[] data;
        data = nullptr;
        if (size > 0)
            data = new float[size];
    }
    index1Size = size;
    index1Begin = 0;
    if (index1Size > 0)
        std::fill(data, data + index1Size, 0.0f);
}
