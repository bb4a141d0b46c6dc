#!/usr/bin/python3
"""Analyze 7.5 pairs through nibabel, for cross-checking the volume code.

  nibabel_analyze.py write DIR   writes one pair per voxel type and byte order
                                 into DIR, with a text file of the expected
                                 values next to each
  nibabel_analyze.py read FILE   prints the shape, spacings, type and values
                                 (x fastest) of the pair FILE as nibabel sees it

Text layout: "shape a b c", "zooms dx dy dz", "dtype NAME", then one value
per line with x fastest.
"""
import os
import sys

import numpy as np
import nibabel as nib

SHAPE = (5, 4, 3)
ZOOMS = (0.5, 1.25, 2.0)


def pattern(dtype):
    i = np.arange(np.prod(SHAPE), dtype=np.int64)
    if dtype == np.uint8:
        v = (i * 7) % 256
    elif dtype == np.int16:
        v = (i * 1237) % 65536 - 32768
    elif dtype == np.int32:
        v = i * 100003 - 3000000
    elif dtype == np.float32:
        v = (i - 30) * 0.37
    else:
        v = (i - 30) * 1e-3 + 1e5
    return v.astype(dtype).reshape(SHAPE, order='F')


def describe(data, zooms, out):
    out.write('shape %d %d %d\n' % data.shape[:3])
    out.write('zooms %r %r %r\n' % tuple(float(z) for z in zooms[:3]))
    out.write('dtype %s\n' % data.dtype.name)
    for v in data.ravel(order='F').tolist():
        out.write('%r\n' % v)


def write(directory):
    for dtype in (np.uint8, np.int16, np.int32, np.float32, np.float64):
        for order, tag in (('<', 'le'), ('>', 'be')):
            stem = os.path.join(directory, 'nb_%s_%s' % (np.dtype(dtype).name, tag))
            data = pattern(dtype)
            header = nib.AnalyzeHeader(endianness=order)
            header.set_data_dtype(dtype)
            header.set_data_shape(SHAPE)
            header.set_zooms(ZOOMS)
            # The sign of glmin tells 8- and 16-bit readers whether the
            # voxels are signed.
            header['glmin'] = int(data.min()) if dtype in (np.int16, np.int32) else 0
            header['glmax'] = int(data.max()) if dtype != np.float64 else 0
            image = nib.AnalyzeImage(data, None, header)
            nib.save(image, stem + '.img')
            with open(stem + '.txt', 'w') as out:
                describe(data, ZOOMS, out)


def read(path):
    image = nib.load(path)
    data = np.asanyarray(image.dataobj)
    while data.ndim > 3 and data.shape[-1] == 1:
        data = data[..., 0]
    describe(data, image.header.get_zooms(), sys.stdout)


if __name__ == '__main__':
    if len(sys.argv) != 3 or sys.argv[1] not in ('write', 'read'):
        sys.stderr.write(__doc__)
        sys.exit(2)
    write(sys.argv[2]) if sys.argv[1] == 'write' else read(sys.argv[2])
