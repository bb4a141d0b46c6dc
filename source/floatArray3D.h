#ifndef SOURCE_FLOATARRAY3D_H
#define SOURCE_FLOATARRAY3D_H

// Dense float volumes of the segmentation program. Voxel (i, j, k) lives at
// data[((i - index1Begin) * index2Size + (j - index2Begin)) * index3Size
//      + (k - index3Begin)]: the third index runs fastest.

class floatArray3D
{
public:
    float* data;
    long index1Begin, index2Begin, index3Begin;
    long index1End, index2End, index3End;
    long index1Size, index2Size, index3Size;
    float max, min;

    floatArray3D();
    floatArray3D(long size1, long size2, long size3);
    floatArray3D(floatArray3D const& other);
    // Takes the other volume's buffer; the other one is left empty.
    floatArray3D(floatArray3D&& other) noexcept;
    virtual ~floatArray3D();

    // Sizes the volume to size1 x size2 x size3 zeros with indices from 0.
    // The buffer is kept when the sizes do not change.
    void initialize(long size1, long size2, long size3);

    // An empty target first takes the source's sizes and index ranges;
    // then the source's values are copied in storage order.
    void operator=(floatArray3D const& other);

    float& operator()(long i, long j, long k)
    {
        return data[((i - index1Begin) * index2Size + (j - index2Begin)) * index3Size + (k - index3Begin)];
    }
    float const& operator()(long i, long j, long k) const
    {
        return data[((i - index1Begin) * index2Size + (j - index2Begin)) * index3Size + (k - index3Begin)];
    }

    long getIndex1Size() const { return index1Size; }
    long getIndex2Size() const { return index2Size; }
    long getIndex3Size() const { return index3Size; }
    long getIndex1Begin() const { return index1Begin; }
    long getIndex2Begin() const { return index2Begin; }
    long getIndex3Begin() const { return index3Begin; }
    long getIndex1End() const { return index1End; }
    long getIndex2End() const { return index2End; }
    long getIndex3End() const { return index3End; }
    float getMax() const { return max; }
    float getMin() const { return min; }

    // Number of voxels in the buffer.
    long voxelCount() const { return index1Size * index2Size * index3Size; }

    // Stores the smallest and largest value and prints the range.
    void setMinMax();
    void setToValue(float value);
    void operator*=(float factor);
    floatArray3D operator/(float divisor) const;
};

// One-dimensional float array; element i is data[i - index1Begin].
class floatArray1D
{
public:
    float* data;
    long index1Begin;
    long index1Size;

    floatArray1D();
    explicit floatArray1D(long size);
    floatArray1D(floatArray1D const& other);
    floatArray1D& operator=(floatArray1D const& other);
    ~floatArray1D();

    // Sizes the array to size zeros with indices from 0.
    void initialize(long size);

    float& operator()(long i) { return data[i - index1Begin]; }
    float const& operator()(long i) const { return data[i - index1Begin]; }
    long getIndex1Size() const { return index1Size; }
    long getSize() const { return index1Size; }
};

#endif
