#!/usr/bin/python3
"""The page's faces: each bundled face cut to the characters its canvas can
show, renamed as the faces' licences ask of a changed face.

A page plays one data folder, so every text it can draw is known when it is
built: the archive's texts, the game's own texts and a base set of symbols,
kana and full-width forms, so that no name ever falls to an empty box. The
hinting and metrics stay as they are, so FreeType draws each kept glyph
exactly as from the whole face.

Usage: Faces.py ARCHIVE SOURCE_DIR FONT_DIR LICENCE_DIR
"""
import pathlib
import subprocess
import sys
import textwrap
import unicodedata

from fontTools import subset
from fontTools.ttLib import TTFont

IPA = pathlib.Path('/usr/share/fonts/opentype/ipafont-gothic')
DEJAVU = pathlib.Path('/usr/share/fonts/truetype/dejavu')
# (face, file on the page, new family, new PostScript name, licence note)
FACES = [
    (IPA / 'ipagp.ttf', 'morvask-pgothic.ttf', 'Morvask PGothic', 'MorvaskPGothic', 'ipa'),
    (IPA / 'ipag.ttf', 'morvask-gothic.ttf', 'Morvask Gothic', 'MorvaskGothic', 'ipa'),
    (DEJAVU / 'DejaVuSans-Bold.ttf', 'morvask-sans-bold.ttf', 'Morvask Sans', 'MorvaskSans-Bold',
     'dejavu'),
]


def sjis_to_text(data):
    """Shift-JIS as the game reads it: glibc's CP932, bytes it cannot read dropped."""
    done = subprocess.run(['iconv', '-c', '-f', 'CP932', '-t', 'UTF-8'], input=data,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    return done.stdout.decode('utf-8', 'replace')


def archive_pieces(data):
    """The archive's entry names and contents; the whole file when it cannot be read
    as an archive (the page then shows an error, but it costs nothing to keep)."""
    if len(data) < 12 or data[:4] != b'\x07LLA':
        return [data]
    size = int.from_bytes(data[8:12], 'little', signed=True)
    if not 0 <= size <= len(data) - 12:
        return [data]
    end, at, offset = 12 + size, 12, 12 + size
    pieces = []
    while at < end:
        nul = data.find(b'\0', at, end)
        if nul < 0 or nul + 5 > end:
            return [data]
        length = int.from_bytes(data[nul + 1:nul + 5], 'little', signed=True)
        pieces.append(data[at:nul])
        if length > 0:
            pieces.append(data[offset:offset + length])
            offset += length
        at = nul + 5
    return pieces


def base_set():
    """ASCII, half-width katakana and the JIS rows before the kanji: symbols,
    full-width digits and letters, kana, Greek, Cyrillic and box drawing."""
    pieces = [bytes(range(0x20, 0x7F)), bytes(range(0xA1, 0xE0))]
    for lead in (0x81, 0x82, 0x83, 0x84):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            pieces.append(bytes((lead, trail)))
    # One pair a line: an unassigned pair must not take the next one's bytes.
    return set(sjis_to_text(b'\n'.join(pieces)))


def wanted_characters(archive, source):
    chars = base_set()
    if archive.is_file():
        # One line each, so that a piece ending in a lone lead byte cannot
        # swallow the next one's first character.
        chars |= set(sjis_to_text(b'\n'.join(archive_pieces(archive.read_bytes()))))
    for table in sorted(source.glob('*/Texts.txt')) + [source / 'platform' / 'Errors.txt']:
        chars |= set(table.read_text(encoding='utf-8'))
    return {c for c in chars if unicodedata.category(c) != 'Cc'}


def rename(font, family, postscript):
    """A new family on every name record that carries the old one; the copyright,
    licence and version records stay as the maker wrote them."""
    names = font['name']
    style = names.getDebugName(2) or 'Regular'
    full = family if style == 'Regular' else f'{family} {style}'
    new = {1: family, 3: f'{full}; derived for Morvask', 4: full, 6: postscript, 16: family}
    for record in names.names:
        if record.nameID in new:
            record.string = new[record.nameID]
        elif record.nameID == 17 and record.toUnicode() != style:
            record.string = style


def cut(face, out, chars, family, postscript):
    options = subset.Options()
    options.hinting = True
    options.notdef_outline = True  # a missing character draws the same box
    options.name_IDs = ['*']
    options.name_languages = ['*']
    options.name_legacy = True
    options.legacy_kern = True
    options.layout_features = ['*']
    options.recalc_bounds = False
    options.recalc_timestamp = False
    options.prune_unicode_ranges = False
    options.drop_tables += ['FFTM']  # a font editor's time stamps
    font = TTFont(face, recalcBBoxes=False, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in chars])
    subsetter.subset(font)
    rename(font, family, postscript)
    font.save(out)


NOTES = {
    'ipa': """{file} ("{family}") is a derived program of {original} ("{old}"), from Debian's
package fonts-ipafont-gothic, under the IPA Font License Agreement v1.0
(fonts-ipafont-gothic.txt): it is that face cut to the {count} characters
this page can show (chars.txt), with its hinting and metrics unchanged, and
renamed, since a derived program may not carry the original's names. It is
licensed under the same agreement. To use the original instead, install
fonts-ipafont-gothic and copy {original} over fonts/{file}; the game then
draws the same pixels. The cut is made by hosts/web/Faces.py of Morvask's
sources with fontTools' subsetter.
""",
    'dejavu': """{file} ("{family}") is a modified copy of {original} ("{old}"), from Debian's
package fonts-dejavu-core, under the licence in fonts-dejavu-core.txt: it
is that face cut to the {count} characters this page can show (chars.txt),
with its hinting and metrics unchanged, and renamed, so that no name it goes
by holds the words "Bitstream" or "Vera", as the licence asks of a
modified font (its copyright notice stays as written). To use the original
instead, install fonts-dejavu-core and copy {original} over fonts/{file}.
The cut is made by hosts/web/Faces.py of Morvask's sources with fontTools'
subsetter.
""",
}


def main(archive, source, fonts, licences):
    chars = wanted_characters(pathlib.Path(archive), pathlib.Path(source))
    fonts, licences = pathlib.Path(fonts), pathlib.Path(licences)
    text = ''.join(sorted(chars))
    (licences / 'chars.txt').write_text(
        '\n'.join(text[i:i + 64] for i in range(0, len(text), 64)) + '\n', encoding='utf-8')
    notes = []
    for face, file, family, postscript, licence in FACES:
        with TTFont(face, lazy=True) as original:
            old = original['name'].getDebugName(1)
        cut(face, fonts / file, chars, family, postscript)
        note = NOTES[licence].format(file=file, family=family, original=face, old=old,
                                     count=len(chars))
        notes.append(textwrap.fill(' '.join(note.split()), 72, break_on_hyphens=False) + '\n')
    (licences / 'faces.txt').write_text('\n'.join(notes), encoding='utf-8')


if __name__ == '__main__':
    if len(sys.argv) != 5:
        sys.exit(__doc__.split('\n\n')[-1].strip())
    main(*sys.argv[1:])
