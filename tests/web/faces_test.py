#!/usr/bin/python3
"""The page's cut faces (hosts/web/Faces.py): they keep every character an
archive holds, draw each kept glyph from the same outline, hinting and
metrics as the whole face, and carry no name of the original.

Usage: faces_test.py SOURCE_DIR
"""
import pathlib
import sys
import tempfile
import unittest

from fontTools.ttLib import TTFont

sys.dont_write_bytecode = True  # nothing written into the sources
SOURCE = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else '.')
sys.path.insert(0, str(SOURCE / 'hosts/web'))
import Faces as faces  # noqa: E402 (found only once its folder is on the path)

# Kanji no base set holds, in an entry's name and text, and a text whose last
# byte is a lone lead byte: it must not swallow the next entry's first one.
ENTRIES = [('鬱.txt'.encode('cp932'), '魑魅'.encode('cp932') + b'\x88'),
           ('魍魎'.encode('cp932'), b'map')]


def archive(entries):
    directory = b''.join(name + b'\0' + len(data).to_bytes(4, 'little') for name, data in entries)
    return (b'\x07LLA' + bytes(4) + len(directory).to_bytes(4, 'little') + directory +
            b''.join(data for _, data in entries))


class FacesTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        work = pathlib.Path(cls.work.name)
        (work / 'fonts').mkdir()
        (work / 'licences').mkdir()
        (work / 'Morvask.dat').write_bytes(archive(ENTRIES))
        faces.main(work / 'Morvask.dat', SOURCE, work / 'fonts', work / 'licences')
        cls.cut = {file: TTFont(work / 'fonts' / file) for _, file, *_ in faces.FACES}
        cls.whole = {file: TTFont(face) for face, file, *_ in faces.FACES}
        cls.licences = work / 'licences'

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_keeps_the_archives_characters_and_no_others(self):
        cmap = self.cut['morvask-gothic.ttf'].getBestCmap()
        for c in '鬱魑魅魍魎あア：Ａ':
            self.assertIn(ord(c), cmap, c)
        self.assertNotIn(ord('亜'), cmap)  # in the whole face, in no text
        self.assertIn('魍', (self.licences / 'chars.txt').read_text(encoding='utf-8'))

    def test_kept_glyphs_are_drawn_as_from_the_whole_face(self):
        for file, cut in self.cut.items():
            whole = self.whole[file]
            with self.subTest(face=file):
                for table in ('fpgm', 'prep', 'cvt ', 'gasp'):
                    self.assertEqual(cut[table].compile(cut), whole[table].compile(whole), table)
                self.assertEqual(cut['head'].unitsPerEm, whole['head'].unitsPerEm)
                for field in ('ascent', 'descent', 'lineGap'):
                    self.assertEqual(getattr(cut['hhea'], field), getattr(whole['hhea'], field))
                self.assertEqual(cut['maxp'].maxSizeOfInstructions,
                                 whole['maxp'].maxSizeOfInstructions)
                self.same_glyphs(cut, whole)

    def same_glyphs(self, cut, whole):
        cut_map, whole_map = cut.getBestCmap(), whole.getBestCmap()
        cut_glyf, whole_glyf = cut['glyf'], whole['glyf']
        for code, name in cut_map.items():
            a, b = cut_glyf[name], whole_glyf[whole_map[code]]
            self.assertEqual(cut['hmtx'][name], whole['hmtx'][whole_map[code]], hex(code))
            if a.isComposite():
                continue  # its parts are glyphs of their own, compared by their codes
            self.assertEqual(a.getCoordinates(cut_glyf)[0], b.getCoordinates(whole_glyf)[0],
                             hex(code))
            self.assertEqual(getattr(a, 'program', None) and a.program.getBytecode(),
                             getattr(b, 'program', None) and b.program.getBytecode(), hex(code))

    def test_the_faces_names_are_not_the_originals(self):
        for file, cut in self.cut.items():
            for record in cut['name'].names:
                if record.nameID not in (1, 3, 4, 6, 16, 18, 21):
                    continue  # the makers, copyright and licence stay as they wrote them
                text = record.toUnicode()
                for old in ('IPA', 'DejaVu', 'Bitstream', 'Vera'):
                    self.assertNotIn(old, text, f'{file} name {record.nameID}')


if __name__ == '__main__':
    unittest.main()
