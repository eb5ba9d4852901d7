#!/usr/bin/env python3
"""Writes the long journey scripts of tests/journeys with their expected
output: the trajectory point limit (300 clicks), the action log reaching 299
entries (300 distances) and the full dump of a fresh state.

The expected lines are worked out here from the rules of the view (what each
click stores, what each paint writes), not taken from a run of the program.
Run it again after changing a rule, then read the diff of the .out files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
JOURNEYS = os.path.join(HERE, '..', '..', 'tests', 'journeys')
BLANKS19 = '"' + ' ' * 19 + '"'


def write(name, header, script, expected):
    with open(os.path.join(JOURNEYS, name + '.kvs'), 'w', newline='\n') as f:
        for line in header:
            f.write('# ' + line + '\n')
        f.write('# Made by tools/journeys/make_long_journeys.py; edit that, not this.\n')
        f.write('\n'.join(script) + '\n')
    with open(os.path.join(JOURNEYS, name + '.out'), 'w', newline='\n') as f:
        f.write('\n'.join(expected) + '\n')


def start():
    # The window's first paint: the sex of the segment table, pane 0 idle.
    return ['pane 3 " Mujer"', 'pane 0 ' + BLANKS19]


def trajectory_limit():
    s = ['cmd 32780']
    o = start() + ['pane 0 " Trayectoria 1 "', 'pane 2 "  Fotograma: 1 "']
    limit_msg = 'message "El numero maximo de puntos en cada tray. es 300"'
    points = [(10 + i, 700 - i) for i in range(300)]
    count = 0
    for p in points:
        s.append('click %d %d' % p)
        count += 1
        message = count >= 299
        if message:
            count = 299
            o.append(limit_msg)
        line = 'pane 2 "  Fotograma: %d "' % (count + 1)
        if line != o[-1] and not (message and o[-2] == line):
            o.append(line)
    # Up removes the last point (count and high-water mark 298); Down cannot
    # bring it back.
    s += ['key Up', 'key Down']
    o.append('pane 2 "  Fotograma: 299 "')
    s += ['dump m_trajectoryCount[0]', 'dump m_trajectoryMax[0]', 'dump m_trajectories[0][297]',
          'dump m_trajectories[0][298]', 'dump m_trajectories[0][299]']
    o += ['m_trajectoryCount[0] = 298', 'm_trajectoryMax[0] = 298',
          'm_trajectories[0][297] = (%d, %d)' % points[297],
          'm_trajectories[0][298] = (1000, 1000)',
          'm_trajectories[0][299] = (%d, %d)' % points[299]]
    # Ctrl+T through all 25 trajectories and back to the first.
    for n in range(2, 26):
        s.append('key Ctrl+T')
        o.append('pane 0 " Trayectoria %d "' % n)
        if n == 2:
            o.append('pane 2 "  Fotograma: 1 "')
    s.append('key Ctrl+T')
    o += ['pane 0 " Trayectoria 1 "', 'pane 2 "  Fotograma: 299 "']
    s.append('key Ctrl+R')  # stays at the first trajectory
    s += ['key Ctrl+T', 'click 5 5', 'key Ctrl+R', 'dump m_trajectories[1][0]',
          'dump m_activeTrajectory']
    o += ['pane 0 " Trayectoria 2 "', 'pane 2 "  Fotograma: 1 "', 'pane 2 "  Fotograma: 2 "',
          'pane 0 " Trayectoria 1 "', 'pane 2 "  Fotograma: 299 "',
          'm_trajectories[1][0] = (5, 5)', 'm_activeTrajectory = 0']
    # Up outside trajectory marking leaves the trajectory alone.
    s += ['cmd 32775', 'key Up', 'dump m_trajectoryCount[0]', 'dump m_activeFigure']
    o += ['pane 0 " Cuerpo: 1 "', 'pane 2 "  Puntera der. "', 'm_trajectoryCount[0] = 298',
          'm_activeFigure = 0']
    # "IniDat": the first 100 slots to (1000, 1000), the others keep their points.
    s += ['cmd 32791', 'dump m_trajectories[0][99]', 'dump m_trajectories[0][150]',
          'dump m_trajectoryCount[0]', 'end']
    # The trajectory is unsaved work: the question, unanswered, ends as "No".
    o += ['dialog SaveChanges no', 'pane 0 ' + BLANKS19, 'm_trajectories[0][99] = (1000, 1000)',
          'm_trajectories[0][150] = (%d, %d)' % points[150], 'm_trajectoryCount[0] = 0']
    write('trajectory_limit',
          ['Trajectory marking: the 299th click shows the limit message and holds the',
           'count at 299; the 300th writes slot 299 again with the message. Up and',
           'Down, Ctrl+T wrapping from 25 to 1, Ctrl+R stopping at 1, Up outside',
           'marking, and "IniDat" clearing only the first 100 slots.'], s, o)


def log_299():
    s = ['answer CSettingsDlg ok m_activateLog=1', 'cmd 32794', 'cmd 32771']
    o = start() + ['dialog CSettingsDlg ok', 'pane 4 " Log 0 "',
                   'pane 0 " Marca dos ptos para medir"', 'pane 1 "           "']
    warning = 'message "Debes de grabar el fichero log \\n antes de continuar"'
    count = 0
    for j in range(300):
        # First click: its paint shows the count held, and warns at 299.
        s.append('click 10 10')
        if j > 0:
            o.append('pane 4 " Log %d "' % count)
        if count == 299:
            o.append(warning)
        # Second click: the paint evaluates and logs the distance.
        s.append('click 13 14')
        if j == 0:
            o.append('pane 2 " X= 3.00 Y= 4.00 R= 5.00"')
        count += 1
        if count == 299:
            o.append(warning)
    s += ['click 10 10', 'dump m_logCount', 'dump m_logEntries[0]', 'dump m_logEntries[299]',
          'dump m_logEntries[300]', 'end']
    o += ['pane 4 " Log 300 "', 'm_logCount = 300', 'm_logEntries[0] = "D   5.00 m."',
          'm_logEntries[299] = "D   5.00 m."', 'm_logEntries[300] = ""']
    write('log_299',
          ['With "Activar log" on, 300 distances: the paint that logs the 299th entry',
           'warns that the log must be saved, and so does the next paint; measuring',
           'goes on being logged.'], s, o)


def fresh_dump():
    o = start()
    pt = lambda p: '(%d, %d)' % p

    def arr(name, values):
        return ['%s[%d] = %s' % (name, i, v) for i, v in enumerate(values)]

    def arr2(name, rows):
        return ['%s[%d][%d] = %s' % (name, i, j, v) for i, r in enumerate(rows)
                for j, v in enumerate(r)]

    o += ['m_scaleSetX = 0', 'm_scaleSetY = 0', 'm_scaleSetX1 = 0', 'm_scaleSetY1 = 0',
          'm_refLengthX = 1', 'm_measureLengthY = 0', 'm_measureLengthX = 0', 'm_refLengthY = 1',
          'm_refLengthX1 = 1', 'm_refLengthY1 = 1', 'm_measureRefX0 = 0', 'm_measureRefX1 = 1',
          'm_measureRefY0 = 1', 'm_measureRefY1 = 0']
    o += arr('m_measurePoints', ['(0, 0)'] * 2)
    o += arr2('m_figures', [['(0, 0)'] * 22] * 25)
    o += arr('m_angleRef', ['(0, 0)', '(1, 0)'])
    o += arr('m_anglePoints', ['(-1, -1)'] * 5)
    o += arr('m_figureCg', ['(0, 0)'] * 25)
    o += arr('m_refPointsX1', ['(0, 0)', '(1, 1)'])
    o += arr('m_refPointsY1', ['(1, 1)', '(0, 0)'])
    o += arr2('m_headOutline', [['(0, 0)'] * 21] * 25)
    o += arr('m_refPointsX', ['(0, 0)', '(1, 1)'])
    o += arr('m_refPointsY', ['(0, 0)', '(1, 1)'])
    o += arr2('m_trajectories', [['(2000, 2000)'] * 300] * 25)
    for f in ['m_idleScaleX', 'm_idleScaleY', 'm_cgHidden', 'm_idleAngle2', 'm_idleAngle3',
              'm_idleDigitize21', 'm_idleDigitize13', 'm_idleDistance', 'm_idleAngleRef',
              'm_idleScaleX1', 'm_idleScaleY1', 'm_idleDistance1']:
        o.append(f + ' = 1')
    o += ['m_refClickCount = 0', 'm_nextLandmark = 0', 'm_distClickCount = 0',
          'm_angleRefClickCount = 0', 'm_angleClickCount = 0', 'm_idleTrajectory = 1']
    o += arr('m_trajectoryMax', ['0'] * 25) + arr('m_trajectoryCount', ['0'] * 25)
    o += ['m_activeFigure = 0', 'm_fixedPoint = 0']
    o += arr('m_figureVisible', ['1'] + ['0'] * 24) + arr('m_trajectoryVisible', ['0'] * 25)
    o += ['m_activeTrajectory = 0', 'm_fitInvalid = 1', 'm_framesPerSecond = 25']
    o += arr('m_figureTime', ['0'] * 25)
    o += ['m_origin = ' + pt((0, 600)), 'm_markOrigin = 0']
    o += arr('m_flightPathCoef', ['0'] * 4) + arr('m_verticalCoef', ['0'] * 4)
    o += arr('m_horizontalCoef', ['0'] * 4)
    o += ['m_printDefaultResults = 1', 'm_printHeader = ""', 'm_lastDistX = 0', 'm_lastDistY = 0']
    o += arr('m_logEntries', ['""'] * 400)
    o += ['m_logCount = 0', 'm_logEnabled = 0', 'm_cgSex = 0', 'm_screenRect = (0, 0, 800, 600)',
          'm_backgroundColor = 0x408080', 'm_redrawImage = 0', 'm_sourceKind = 10',
          'm_videoFrame = 0', 'm_imagePath = ""', 'm_imageWidth = 0', 'm_imageHeight = 0',
          'm_pixels = null', 'm_filmFrame = null', 'm_viewTransform = 1 (0, 0)']
    o += arr('m_followDoubt', ['"' + '0' * 21 + '"'] * 25)
    write('fresh_dump',
          ['The whole state of a fresh view on an 800 x 600 desktop, in declaration',
           'order: the origin sits at the bottom-left corner of the screen.'],
          ['screen 800 600', 'dump', 'end'], o)


if __name__ == '__main__':
    trajectory_limit()
    log_299()
    fresh_dump()
    sys.exit(0)
